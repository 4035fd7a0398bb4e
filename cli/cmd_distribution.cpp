#include <charconv>
#include <string>

#include "cli/commands.h"
#include "cli/listing_command.h"
#include "listings/distribution.h"

namespace burs::cli {

namespace {

// A number of scholarships: 1 or more, decimal digits only.
bool parse_awards(const std::string& s, std::int64_t& n) {
  const char* end = s.data() + s.size();
  const auto [at, ec] = std::from_chars(s.data(), end, n);
  return !s.empty() && ec == std::errc() && at == end && n >= 1;
}

}  // namespace

// The distribution of the totals: the bands, the cuts and the units' table
// as tab-separated lines; with --out the same as a workbook.
int cmd_distribution(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--awards", "bir sayı"}, {"--out", "bir dosya adı"}});
  if (!words) return kExitUsage;
  const std::optional<std::string> out = output_file(c, *words, "--out");
  if (!out) return c.usage();
  std::int64_t awards = listings::kDefaultAwards;
  if (words->has("--awards") && !parse_awards(words->value("--awards"), awards))
    return usage_error(c, "--awards 1 ya da daha büyük bir tam sayı ister: " + words->value("--awards"));
  // The opener has already said why the result file is not open.
  if (!c.open_result_file_for_reading()) return kExitStopped;

  const auto window = c.ui.open_window(listings::kDistributionListing.caption);
  const auto target = batch_build_target(c.program.workdir, *out);
  listings::DistributionListing distribution(c.program, *window, c.ui, *target);
  distribution.opened();
  if (c.program.end_requested || distribution.closed()) {
    distribution.close_event();
    return kExitStopped;
  }
  distribution.set_awards(awards);
  const std::string text = distribution.text();
  std::fwrite(text.data(), 1, text.size(), c.out);
  std::fflush(c.out);
  bool built = true;
  if (!out->empty()) {
    distribution.excel();
    const listings::BuildResult& r = distribution.last_build();
    built = r.saved && r.errors == 0;
    if (!distribution.last_file().empty())
      std::fprintf(c.err, "Yazıldı: %s\n", printable_name(distribution.last_file()).c_str());
  }
  const bool read = distribution.read_status().is_ok();
  distribution.close_event();
  return std::ferror(c.out) || !read || !built ? kExitStopped : kExitOk;
}

}  // namespace burs::cli
