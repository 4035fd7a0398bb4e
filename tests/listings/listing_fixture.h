#pragma once

// A spreadsheet listing's window over a fresh result file, with a recorder
// for its frame and a build target that keeps every build; the fixture of
// the listings' tests.

#include <memory>
#include <string>
#include <vector>

#include "listings/spreadsheet_listing.h"
#include "support/recorder.h"
#include "support/recording_target.h"
#include "support/result_file.h"

namespace burs::test {

template <class Listing, const listings::ListingFace& kFace>
class ListingTest : public ResultFileTest {
 protected:
  // Opens the window (on `w`, or its own) on the results stored so far.
  Listing& open(ui::Window& w) {
    listing = std::make_unique<Listing>(p, w, ui, target);
    listing->opened();
    return *listing;
  }
  Listing& open() { return open(*window); }
  // Builds the workbook: the assignments of the build.
  const std::vector<sheets::Assignment>& build() {
    listing->excel();
    return target.builds.back().log;
  }

  ui::Recorder ui;
  std::unique_ptr<ui::Window> window = ui.open_progress_window(kFace.caption, 0, 100, 3);
  ui::RecordingWindow& rec = static_cast<ui::RecordingWindow&>(*window);
  listings::RecordingTarget target;
  std::unique_ptr<Listing> listing;
};

}  // namespace burs::test
