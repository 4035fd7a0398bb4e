#pragma once

// The report window of the spreadsheet listings, one class for all five: a
// progress bar (where the listing has one), the Excel button BEXCEL, the exit
// button EXITREPORT and OLEX, which names the last workbook written as a link
// that opens it again. The listing loads when the window is first shown;
// every press of the Excel button builds a new workbook, with a busy cursor
// and the progress bar cycling while it works.

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "gui/run_on_show_dialog.h"
#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "state/program.h"
#include "ui/window.h"

class QLabel;
class QPushButton;

namespace burs::qt {

using ListingMaker = std::function<std::unique_ptr<listings::SpreadsheetListing>(Program&, ui::Window&, ui::Frontend&,
                                                                                 listings::BuildTarget&)>;

class ReportDialog : public RunOnShowDialog {
  Q_OBJECT

 public:
  ReportDialog(Program& p, QtFrontend& frontend, const listings::ListingFace& face, const ListingMaker& make,
               listings::BuildTarget& target, QWidget* parent = nullptr);
  ~ReportDialog() override;

  // Opens a workbook file (the desktop's spreadsheet program in the real
  // window; tests watch it or leave it empty).
  std::function<void(const std::string&)> open_file;

  listings::SpreadsheetListing& listing() { return *listing_; }

 protected:
  void opened() override;
  void opening_finished() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void excel();
  void exit_report();
  // Closes the dialog once the listing has closed its window.
  void follow_listing();

  std::unique_ptr<listings::BuildTarget> ticking_;
  std::unique_ptr<listings::SpreadsheetListing> listing_;
  QPushButton* excel_ = nullptr;
  QPushButton* exit_ = nullptr;
  QLabel* olex_ = nullptr;
};

// The picture of the Excel button: a sheet of cells with a green band.
QIcon spreadsheet_icon();

// Where the desktop program's builds go: a workbook under a new name in the
// working directory, opened in the desktop's spreadsheet program.
std::unique_ptr<listings::BuildTarget> desktop_build_target(Program& p);

// The window procedure of one listing.
void open_report_window(Program& p, QtFrontend& frontend, QWidget* parent, const listings::ListingFace& face,
                        const ListingMaker& make);

}  // namespace burs::qt
