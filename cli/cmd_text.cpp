#include "cli/commands.h"
#include "outputs/text_listing.h"

namespace burs::cli {

// The text name listing without a display: the ranking file NAME (default
// "SSONUC.tps") appended to its text file as a header line and at most 1000
// data lines, as " &OK " does.
int cmd_text(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {}, 1);
  if (!words) return kExitUsage;
  const auto window = c.ui.open_window("İSİM DOKUM");
  outputs::TextListing listing(c.program, *window, c.ui);
  listing.accept_name(words->words.empty() ? std::string(outputs::kDefaultRankingFile) : words->words[0]);
  listing.ok();
  if (c.program.end_requested) return kExitStopped;
  if (listing.failures() != 0) return kExitStopped;
  std::fprintf(c.out, "%s: %lld satır yazıldı\n", listing.output_name().c_str(),
               static_cast<long long>(listing.written()));
  return kExitOk;
}

}  // namespace burs::cli
