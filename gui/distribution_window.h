#pragma once

// "DAĞILIM": the chart of how many results stand in each band of totals,
// with the surname listing's 600th and the ranking's 1000th drawn as named
// lines, and a third line that the entry "Burs sayısı" moves. Beside the
// chart the units' table (results, how many at or above that cut, highest
// and lowest total); above it the sentences of the three cuts. "ÇİZELGE
// DOSYASI" writes the workbook "DAĞILIM <date> <time>.xlsx" in the working
// directory and opens it. Tab goes from the entry to the table to the
// buttons; Escape closes.

#include <QDialog>
#include <memory>

#include "gui/qt_frontend.h"
#include "listings/build_target.h"
#include "listings/distribution.h"
#include "state/program.h"

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QCategoryAxis;
class QValueAxis;

namespace burs::qt {

class DistributionWindow : public QDialog {
  Q_OBJECT

 public:
  // `listing` has loaded already; the window shows it and moves its third
  // cut.
  DistributionWindow(Program& p, QtFrontend& ui, listings::DistributionListing& listing, QWidget* parent = nullptr);
  ~DistributionWindow() override;

  QSpinBox* awards() const { return awards_; }
  QTableWidget* table() const { return table_; }
  QChartView* chart_view() const { return view_; }
  // The sentence of the third cut, as the window shows it.
  QString awards_text() const;

  // Writes the workbook and opens it; the name written, or "" when it could
  // not be written (said in a message box).
  std::string save_workbook();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void lay_out(const QSize& size);
  void show_awards();
  void fill_table();
  // A vertical line at `total` over the bars, named `name`.
  QLineSeries* cut_line(double total, const QString& name, const QColor& colour);
  void place_line(QLineSeries* line, double total);

  Program& p_;
  QtFrontend& ui_;
  listings::DistributionListing& listing_;
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QCategoryAxis* line_x_ = nullptr;
  QValueAxis* count_axis_ = nullptr;
  QLineSeries* awards_line_ = nullptr;
  double top_ = 1;
  QSpinBox* awards_ = nullptr;
  QLabel* fixed_cuts_ = nullptr;
  QLabel* awards_cut_ = nullptr;
  QTableWidget* table_ = nullptr;
  QSplitter* split_ = nullptr;
  bool laid_out_ = false;
  QLabel* saved_ = nullptr;
  PromptParent prompt_parent_;
};

// The frame's menu item: loads the results, shows the window.
void run_distribution_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
