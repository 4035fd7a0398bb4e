#pragma once

// The report window of the spreadsheet listings, one class for all five: a
// progress bar (where the listing has one), the Excel button BEXCEL, the exit
// button EXITREPORT and OLEX, which names the last workbook written as a link
// that opens it again (from the mouse, or Enter or Space once Tab has reached
// it). The listing loads when the window is first shown;
// every press of the Excel button (or Enter) builds a new workbook, with a
// busy cursor and the progress bar cycling while it works, and opens it
// through the front end's opener; a workbook that could not be opened is said
// in the window with its full path. Escape closes the window as EXITREPORT
// does.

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

  listings::SpreadsheetListing& listing() { return *listing_; }

 protected:
  void opened() override;
  void opening_finished() override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // Enter and Space on the link open its workbook.
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // Escape: the close of EXITREPORT, with the listing's close steps.
  void reject() override;

 private:
  void excel();
  void exit_report();
  // Closes the dialog once the listing has closed its window.
  void follow_listing();
  void open_workbook(const std::string& file);
  // OLEX names `file` (a full path) as a link; "" empties it.
  void show_link(const std::string& file);

  std::unique_ptr<listings::BuildTarget> ticking_;
  std::unique_ptr<listings::SpreadsheetListing> listing_;
  QPushButton* excel_ = nullptr;
  QPushButton* exit_ = nullptr;
  QLabel* olex_ = nullptr;
  QLabel* not_opened_ = nullptr;
  std::string link_;  // the workbook OLEX names, "" while none
};

// The picture of the Excel button: a sheet of cells with a green band.
QIcon spreadsheet_icon();

// Where the desktop program's builds go: a workbook under a new name in the
// working directory, opened in the desktop's spreadsheet program.
std::unique_ptr<listings::BuildTarget> desktop_build_target();

// The window procedure of one listing.
void open_report_window(Program& p, QtFrontend& frontend, QWidget* parent, const listings::ListingFace& face,
                        const ListingMaker& make);

}  // namespace burs::qt
