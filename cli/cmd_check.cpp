#include <string>

#include "audit/audit.h"
#include "cli/commands.h"
#include "database/applicants.h"
#include "database/connection_setting.h"
#include "evaluation/scoring_rules.h"
#include "files/stop_signal.h"
#include "listings/audit_listing.h"
#include "ui/stop_prompt.h"

namespace burs::cli {

namespace {

// The check's own exit status for a failure: 1 means findings.
constexpr int kExitCheckFailed = 3;

// One field of a line: control characters and tabs (which would break the
// line's columns) as spaces.
std::string column(std::string s) {
  for (char& ch : s) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  }
  return s;
}

}  // namespace

// The check before the committee meets: the findings one per line (kind,
// number, what was found, stored value, current value), the answers that are
// none of the recognised values counted per criterion on standard error;
// with --out the same as a workbook.
int cmd_check(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--out", "bir dosya adı"}});
  if (!words) return kExitUsage;
  const std::optional<std::string> workbook = output_file(c, *words, "--out");
  if (!workbook) return c.usage();
  std::string connection = database::read_connection_setting(c.program.registry_file);
  audit::Report report;
  const LocalTime checked_at = local_now();
  // The result file is opened beside the table's pass; the opener says why
  // when it does not open.
  Status s = audit::open_table_for_check(c.program.BURS(), connection, [&](std::string_view text) {
    stop_prompt(c.program.end_requested, c.ui, text);
    return !c.program.end_requested;
  });
  // A stop signal ends the check at its next row.
  audit::Progress progress;
  progress.stopped = [] { return files::stop_signal() != 0; };
  if (s)
    s = audit::check_program(
        c.program, connection, report, [&] { return c.open_result_file_for_reading(); }, &progress);
  if (!s) {
    if (!s.text().empty()) c.ui.message(s.text());
    return kExitCheckFailed;
  }
  // Asked to stop by a signal while it read: it ends without its findings.
  if (c.ui.stopping()) return kExitStopped;
  std::string out;
  for (const audit::Finding& f : report.findings) {
    out += std::string(audit::kind_name(f.kind)) + '\t' + f.number + '\t' + column(f.what) + '\t' + column(f.stored) +
           '\t' + column(f.current) + '\n';
  }
  std::fwrite(out.data(), 1, out.size(), c.out);
  std::fflush(c.out);
  if (!report.unrecognised.empty()) {
    std::fprintf(c.err, "%s:\n", std::string(audit::kUnrecognisedCaption).c_str());
    for (const audit::Unrecognised& u : report.unrecognised) {
      std::fprintf(c.err, "  %s\t%lld\n", std::string(evaluation::criteria()[u.criterion].field).c_str(),
                   static_cast<long long>(u.count));
    }
  }
  const std::string changes = database::value_changes_text(c.program.BURS().value_changes());
  if (!changes.empty()) std::fprintf(c.err, "%s\n", changes.c_str());
  if (std::ferror(c.out)) return kExitCheckFailed;
  if (!workbook->empty()) {
    if (const Status w = listings::write_audit_workbook(report, checked_at, *workbook); !w) {
      c.ui.message("Denetim çizelgesi yazılamadı: " + with_file(w));
      return kExitCheckFailed;
    }
    std::fprintf(c.err, "Yazıldı: %s\n", printable_name(*workbook).c_str());
  }
  return report.findings.empty() ? kExitOk : kExitStopped;
}

}  // namespace burs::cli
