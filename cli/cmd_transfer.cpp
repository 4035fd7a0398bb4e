#include <filesystem>

#include "cli/commands.h"
#include "outputs/ranked_transfer.h"

namespace burs::cli {

// The ranked transfer without a display: the best results, at most 1000,
// into a new ranking file "SSONUC.tps" in the working directory.
int cmd_transfer(Context& c, const std::vector<std::string>& args) {
  if (!c.read(args, {})) return kExitUsage;
  c.open_result_file_for_reading();
  const auto window = c.ui.open_window("DEGERLENDIRME");
  outputs::RankedTransfer transfer(c.program, *window, c.ui);
  transfer.opened();
  if (c.program.end_requested) return kExitStopped;
  // The file as it stands in the working directory.
  const std::string name = std::filesystem::path(c.program.RAPOR.file_name()).filename().string();
  std::fprintf(c.out, "%s: %lld kayıt yazıldı\n", name.c_str(), static_cast<long long>(transfer.written()));
  return transfer.failures() == 0 ? kExitOk : kExitStopped;
}

}  // namespace burs::cli
