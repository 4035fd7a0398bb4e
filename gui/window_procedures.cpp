#include "gui/window_procedures.h"

#include "gui/audit_window.h"
#include "gui/directory_browser_window.h"
#include "gui/distribution_window.h"
#include "gui/evaluation_window.h"
#include "gui/report_dialog.h"
#include "gui/search_screen_window.h"
#include "gui/text_listing_window.h"
#include "gui/work_windows.h"
#include "listings/department_listing.h"
#include "listings/full_listing.h"
#include "listings/general_listing.h"
#include "listings/part_time_listing.h"
#include "listings/surname_listing.h"

namespace burs::qt {

namespace {

// The window procedure of the listing L, described by `face`.
template <class L>
WindowProcedure listing_window(const listings::ListingFace& face) {
  return [&face](Program& p, QtFrontend& frontend, QWidget* parent) {
    open_report_window(p, frontend, parent, face,
                       [](Program& pr, ui::Window& w, ui::Frontend& f, listings::BuildTarget& t) {
                         return std::unique_ptr<listings::SpreadsheetListing>(std::make_unique<L>(pr, w, f, t));
                       });
  };
}

}  // namespace

WindowProcedures all_window_procedures() {
  WindowProcedures w;
  w.evaluation = open_evaluation_window;
  w.search = run_search_screen;
  w.browser = run_directory_browser;
  w.transfer = open_transfer_window;
  w.text_listing = open_text_listing_window;
  w.ascii_export = open_ascii_export_window;
  w.general = listing_window<listings::GeneralListing>(listings::kGeneralListing);
  w.department = listing_window<listings::DepartmentListing>(listings::kDepartmentListing);
  w.surname = listing_window<listings::SurnameListing>(listings::kSurnameListing);
  w.part_time = listing_window<listings::PartTimeListing>(listings::kPartTimeListing);
  w.by_score = listing_window<listings::FullListing>(listings::kFullListing);
  w.audit = run_audit_window;
  w.distribution = run_distribution_window;
  // Each window adds its procedure here.
  return w;
}

}  // namespace burs::qt
