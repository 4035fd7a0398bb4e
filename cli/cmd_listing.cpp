#include <string>

#include "cli/listing_command.h"
#include "listings/department_listing.h"
#include "listings/full_listing.h"
#include "listings/general_listing.h"
#include "listings/part_time_listing.h"
#include "listings/surname_listing.h"
#include "sheets/workbook.h"

namespace burs::cli {

namespace {

template <class Listing>
std::unique_ptr<listings::SpreadsheetListing> make(Program& p, ui::Window& w, ui::Frontend& f,
                                                   listings::BuildTarget& t) {
  return std::make_unique<Listing>(p, w, f, t);
}

}  // namespace

const std::vector<ListingCommand>& listing_commands() {
  static const std::vector<ListingCommand> list = {
      {"general", listings::kGeneralListing, make<listings::GeneralListing>},
      {"department", listings::kDepartmentListing, make<listings::DepartmentListing>},
      {"surname", listings::kSurnameListing, make<listings::SurnameListing>},
      {"parttime", listings::kPartTimeListing, make<listings::PartTimeListing>},
      {"full", listings::kFullListing, make<listings::FullListing>},
  };
  return list;
}

std::unique_ptr<listings::BuildTarget> batch_build_target(const std::string& dir, const std::string& out) {
  return std::make_unique<listings::WorkbookTarget<sheets::Workbook>>(
      listings::WorkbookTarget<sheets::Workbook>::Options{dir, out, {}, {}});
}

int run_listing(Context& c, const ListingCommand& listing, listings::BuildTarget& target) {
  if (!listing.make) {
    c.ui.message(listings::kListingNotReadyText);
    return kExitStopped;
  }
  // The opener has already said why the result file is not open.
  if (!c.open_result_file_for_reading()) return kExitStopped;
  const auto window = c.ui.open_window(listing.face.caption);
  const auto report = listing.make(c.program, *window, c.ui, target);
  report->opened();
  if (!report->closed()) report->excel();
  report->close_event();
  if (c.program.end_requested) return kExitStopped;
  const listings::BuildResult& built = report->last_build();
  if (report->builds() == 0 || report->last_file().empty()) return kExitStopped;
  std::fprintf(c.out, "%s\n", printable_name(report->last_file()).c_str());
  std::fflush(c.out);
  // A workbook from a list cut short, or with assignments left undone, is
  // written but not a success.
  return std::ferror(c.out) || built.errors > 0 || !report->read_status() ? kExitStopped : kExitOk;
}

// Builds one spreadsheet listing and writes it as a workbook file.
int cmd_listing(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--out", "bir dosya adı"}}, 1);
  if (!words) return kExitUsage;
  const std::optional<std::string> out = output_file(c, *words, "--out");
  if (!out) return c.usage();
  if (words->words.empty()) return usage_error(c, "Hangi döküm: general, department, surname, parttime ya da full");
  const ListingCommand* listing = nullptr;
  for (const ListingCommand& l : listing_commands()) {
    if (words->words[0] == l.name) listing = &l;
  }
  if (!listing) return usage_error(c, "Bilinmeyen döküm: " + words->words[0]);
  const auto target = batch_build_target(c.program.workdir, *out);
  return run_listing(c, *listing, *target);
}

}  // namespace burs::cli
