#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "store/backup.h"

namespace burs::cli {

// A whole, checked copy of the working directory's result file (its results
// and its journal) as FILE, a name where no file stands yet, taken beside
// programs that read or write the file. Prints the backup's name and what
// it holds; the journal's state on standard error, as `journal --verify`
// says it.
int cmd_backup(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {}, 1);
  if (!words) return kExitUsage;
  if (words->words.empty()) return usage_error(c, "Yedeğin adını verin: burs-batch backup DOSYA");
  const std::string& name = words->words[0];
  if (!good_output_name(c, "backup", name)) return c.usage();
  // Named from where the tool was started, as every output is.
  const std::string target =
      c.started_in.empty() ? name : (std::filesystem::path(c.started_in) / name).lexically_normal().string();
  store::BackupCopied copied;
  if (const Status s = store::back_up_result_file(c.program.in_workdir(store::kResultFileName), target, copied); !s) {
    c.ui.message(with_file(s));
    return kExitStopped;
  }
  std::fprintf(c.out, "Yedek: %s\nSonuç: %lld\nDeğişiklik günlüğü kaydı: %lld\n", printable_name(target).c_str(),
               copied.results, copied.journal.entries);
  std::fflush(c.out);
  std::fprintf(c.err, "%s\n", copied.journal.text().c_str());
  return std::ferror(c.out) ? kExitStopped : kExitOk;
}

}  // namespace burs::cli
