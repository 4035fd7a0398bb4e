#pragma once

// The command "listing": the spreadsheet listings of the "&DOKUM" menu, one
// build each, written as workbook files.

#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::cli {

struct ListingCommand {
  const char* name;  // the word after "listing"
  listings::ListingFace face;
  // Makes the listing's window logic; null while the listing is not built.
  std::unique_ptr<listings::SpreadsheetListing> (*make)(Program&, ui::Window&, ui::Frontend&, listings::BuildTarget&);
};
const std::vector<ListingCommand>& listing_commands();

// Where the batch tool's builds go: a workbook under a new name in `dir`, or
// `out` when it is not empty.
std::unique_ptr<listings::BuildTarget> batch_build_target(const std::string& dir, const std::string& out);

// Loads as the listing's window does, runs one build into `target` and prints
// the name of the file written on standard output.
int run_listing(Context& c, const ListingCommand& listing, listings::BuildTarget& target);

}  // namespace burs::cli
