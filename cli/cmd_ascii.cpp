#include "cli/commands.h"
#include "outputs/ascii_export.h"

namespace burs::cli {

// The full ASCII export without a display: "BILGI.TXT" in the working
// directory, created anew, one line per result with the applicant's current
// answers; the values of the table changed to fit the record are counted in
// the export's message at its end.
int cmd_ascii(Context& c, const std::vector<std::string>& args) {
  if (!c.read(args, {})) return kExitUsage;
  c.open_result_file_for_reading();
  const auto window = c.ui.open_window("ASCII DOSYASI");
  outputs::AsciiExport report(c.program, *window, c.ui);
  report.opened();
  report.close_event();
  if (c.program.end_requested) return kExitStopped;
  // A failed export has said why, and left the earlier file as it was.
  if (report.replaced())
    std::fprintf(c.out, "%s: %lld satır yazıldı, %lld öğrencinin bilgileri başvuru tablosundan alındı\n",
                 std::string(outputs::kAsciiFileName).c_str(), static_cast<long long>(report.written()),
                 static_cast<long long>(report.found()));
  return report.failures() == 0 ? kExitOk : kExitStopped;
}

}  // namespace burs::cli
