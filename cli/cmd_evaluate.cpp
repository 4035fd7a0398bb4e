#include "cli/commands.h"
#include "database/connection_setting.h"
#include "evaluation/evaluation_run.h"

namespace burs::cli {

// The evaluation window's logic without a display: reads the connection
// setting, then runs the evaluation into the result file that the tool has
// opened in the working directory.
int cmd_evaluate(Context& c, const std::vector<std::string>& args) {
  if (!c.read(args, {})) return kExitUsage;
  // Without a setting there is nothing to read: said as the desktop says it,
  // before a result file is made.
  if (!database::connection_setting_exists(c.program.registry_file)) {
    c.ui.message(database::missing_connection_setting_text(c.program.registry_file));
    return kExitStopped;
  }
  // Without the result file nothing could be stored; the opener has said why.
  if (!c.open_result_file()) return kExitStopped;
  std::string connection = database::read_connection_setting(c.program.registry_file);
  const auto window = c.ui.open_window("DEGERLENDIRME");
  evaluation::EvaluationRun run(c.program, *window, c.ui, std::move(connection));
  run.opened();
  // Each applicant passed over by name, not only the first warning: the
  // terminal shows a warning that may come many times once.
  for (const evaluation::PassedOver& o : run.passed_over()) c.ui.message(evaluation::passed_over_line(o));
  if (c.program.end_requested) return kExitStopped;
  // The run's end: what it stored is on disk, in the file its name still
  // leads to, or the run has failed.
  store::ResultFile* file = c.program.local_results();
  const Status kept = file && file->is_open() ? file->commit() : Status::ok();
  std::fprintf(c.out, "Başvuru Sayısı : %lld, kaydedilen: %lld, önceden kayıtlı: %lld, kaydedilemeyen: %lld\n",
               static_cast<long long>(run.count()), static_cast<long long>(run.stored()),
               static_cast<long long>(run.already_stored()), static_cast<long long>(run.not_stored()));
  // A run cut short by a failed read has not seen every applicant; one that
  // could not store some of them has not done its work either.
  if (!kept) std::fprintf(c.err, "%s : %s\n", kept.text().c_str(), c.program.SONUC.where().c_str());
  return run.read_failed() || run.not_stored() > 0 || !kept ? kExitStopped : kExitOk;
}

}  // namespace burs::cli
