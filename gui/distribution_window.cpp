/*
 * Draws a DistributionListing as a bar chart with vertical lines for its cuts, beside a table of
 * its units. The listing holds the figures; the window turns totals into positions on the axis and
 * shows the rest as text. Bars and the first two cuts are drawn once in the constructor, while the
 * scholarship count goes through show_awards, which hands it to the listing, moves the third line
 * and refills the table. run_distribution_window opens the listing before the window is made and
 * closes it after the window has gone.
 */
#include "gui/distribution_window.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <string>

#include "app/result_file_opener.h"
#include "gui/file_opener.h"
#include "gui/qt_text.h"
#include "listings/surname_listing.h"
#include "records/best_answers.h"
#include "sheets/xlsx_file.h"
#include "ui/window.h"

namespace burs::qt {

namespace {

// fill_table puts its cells in this order, and the table's column count comes from here; the two
// must change together.
constexpr const char* kColumns[] = {"Birimi/Bölümü", "Sonuç", "Kesimde\nve üstünde", "En\nyüksek", "En\ndüşük"};
// The most scholarships the entry takes.
constexpr int kMostAwards = 999999;
// The narrowest window (in its own pixels) that shows chart and table side by side.
constexpr int kSideBySideWidth = 900;

// Where a total stands on the bars' axis: band i is drawn centred on i, its
// 25 totals spread over [i - 0.5, i + 0.5].
double position_of(std::int64_t total) {
  // The added half puts a total in the middle of its own step, so none falls on the edge between
  // two bands: 24 stands at 24.5 / 25 - 0.5 = 0.48, still in band 0, and 25 at 0.52, in band 1.
  return (static_cast<double>(total) + 0.5) / static_cast<double>(listings::kBandWidth) - 0.5;
}

// The text of a line in the legend: rank 10 at a total of 640 for "SSONUC" reads "10. SSONUC:
// 640".
QString cut_name(const listings::Cut& c, const char* what) {
  return QString::fromUtf8("%1. %2: %3").arg(c.rank).arg(QString::fromUtf8(what)).arg(c.total);
}

}  // namespace

DistributionWindow::DistributionWindow(Program& p, QtFrontend& ui, listings::DistributionListing& listing,
                                       QWidget* parent)
    : QDialog(parent), p_(p), ui_(ui), listing_(listing), prompt_parent_(ui, this) {
  setObjectName("distribution_window");
  setWindowTitle(QString::fromUtf8("DAĞILIM"));
  auto* layout = new QVBoxLayout(this);

  // The entry and the third cut's sentence.
  auto* entry_row = new QHBoxLayout;
  auto* entry_label = new QLabel(QString::fromUtf8("&Burs sayısı:"), this);
  awards_ = new QSpinBox(this);
  awards_->setObjectName("burs_sayisi");
  awards_->setRange(1, kMostAwards);
  // Clamped as a 64-bit number before the cast, so a larger count can't wrap round in an int. The
  // value is set before valueChanged is connected, because show_awards needs the chart and the
  // table, which don't exist yet.
  awards_->setValue(static_cast<int>(std::clamp<std::int64_t>(listing_.awards(), 1, kMostAwards)));
  awards_->setAccelerated(true);
  entry_label->setBuddy(awards_);
  awards_cut_ = new QLabel(this);
  awards_cut_->setObjectName("awards_cut");
  awards_cut_->setWordWrap(true);
  awards_cut_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  entry_row->addWidget(entry_label);
  entry_row->addWidget(awards_);
  entry_row->addWidget(awards_cut_, 1);
  layout->addLayout(entry_row);

  fixed_cuts_ = new QLabel(this);
  fixed_cuts_->setObjectName("fixed_cuts");
  fixed_cuts_->setWordWrap(true);
  fixed_cuts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fixed_cuts_->setText(QString::fromUtf8("İSİM DÖKÜM: %1\nSSONUC: %2")
                           .arg(to_qstring(listings::DistributionListing::cut_text(listing_.surname_cut())))
                           .arg(to_qstring(listings::DistributionListing::cut_text(listing_.ranking_cut()))));
  layout->addWidget(fixed_cuts_);

  // The chart: a bar per band, the cuts as vertical lines over them.
  chart_ = new QChart;
  chart_->setTitle(QString::fromUtf8("Puan aralıklarına göre sonuç sayısı (%1 sonuç)").arg(listing_.results()));
  chart_->setAnimationOptions(QChart::NoAnimation);
  auto* counts = new QBarSet(QString::fromUtf8("Sonuç sayısı"));
  std::int64_t most = 0;
  for (const listings::Band& b : listing_.bands()) {
    *counts << static_cast<qreal>(b.count);
    most = std::max(most, b.count);
  }
  auto* bars = new QBarSeries;
  bars->setBarWidth(0.9);
  bars->append(counts);
  chart_->addSeries(bars);
  // The totals' axis: band i drawn centred on i, a label every 100 points
  // at the left edge of its band, for the bars and the lines alike.
  line_x_ = new QCategoryAxis;
  // From the left edge of the first bar to the right edge of the last: with n bands, -0.5 to n -
  // 0.5.
  line_x_->setRange(-0.5, static_cast<double>(listing_.bands().size()) - 0.5);
  line_x_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // The whole-number division gives the band that the label's total opens: 100 / 25 = 4, so "100"
  // stands at 3.5, where band 4 begins.
  for (std::int64_t t = 0; t <= kHighestScoringTotal; t += 100)
    line_x_->append(QString::number(t), static_cast<double>(t / listings::kBandWidth) - 0.5);
  line_x_->setTitleText(QString::fromUtf8("Toplam puan (25 puanlık aralıklar)"));
  chart_->addAxis(line_x_, Qt::AlignBottom);
  bars->attachAxis(line_x_);
  count_axis_ = new QValueAxis;
  // Leaves 8 percent above the highest bar, so 50 results give 54. With no results the axis still
  // runs to 1, since a range of no height can't be drawn.
  top_ = std::max<double>(1.0, static_cast<double>(most) * 1.08);
  count_axis_->setRange(0, top_);
  count_axis_->applyNiceNumbers();
  // applyNiceNumbers may have raised the maximum; it is read back so that the cut lines reach the
  // top of the chart. The lines must therefore be made after this.
  top_ = count_axis_->max();
  count_axis_->setLabelFormat("%d");
  chart_->addAxis(count_axis_, Qt::AlignLeft);
  bars->attachAxis(count_axis_);
  // A cut that takes nobody has no total to mark, so it gets neither a line nor a name in the
  // legend.
  if (listing_.surname_cut().taken > 0)
    cut_line(static_cast<double>(listing_.surname_cut().total), cut_name(listing_.surname_cut(), "İSİM DÖKÜM"),
             QColor(0xc0, 0x39, 0x2b));
  if (listing_.ranking_cut().taken > 0)
    cut_line(static_cast<double>(listing_.ranking_cut().total), cut_name(listing_.ranking_cut(), "SSONUC"),
             QColor(0x1e, 0x84, 0x49));
  // Made even when there is nothing to mark, since it moves with the entry. The 0 and the empty
  // name last until show_awards at the end of the constructor.
  awards_line_ = cut_line(0, QString(), QColor(0x8e, 0x44, 0xad));
  chart_->legend()->setAlignment(Qt::AlignBottom);
  // The bars need no key: the legend names the lines.
  for (QLegendMarker* m : chart_->legend()->markers(bars)) m->setVisible(false);

  // The view takes over the chart, which was made without a parent.
  view_ = new QChartView(chart_, this);
  view_->setObjectName("chart");
  view_->setRenderHint(QPainter::Antialiasing);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->setMinimumSize(320, 240);

  table_ = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
  table_->setObjectName("units");
  QStringList captions;
  for (const char* c : kColumns) captions << QString::fromUtf8(c);
  table_->setHorizontalHeaderLabels(captions);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  // Tab leaves the table for the buttons; the arrows move inside it.
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  // The unit's text takes the width that the number columns leave; those are fitted to their
  // contents in fill_table.
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

  auto* split = split_ = new QSplitter(Qt::Horizontal, this);
  split->setObjectName("split");
  split->addWidget(view_);
  split->addWidget(table_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setChildrenCollapsible(false);
  layout->addWidget(split, 1);

  auto* buttons = new QHBoxLayout;
  saved_ = new QLabel(this);
  saved_->setObjectName("workbook_file");
  saved_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  saved_->setWordWrap(true);
  auto* workbook = new QPushButton(QString::fromUtf8("ÇİZELGE &DOSYASI"), this);
  workbook->setObjectName("cizelge_dosyasi");
  // Keeps Enter in the number entry from pressing a button, which would write a workbook or close
  // the window.
  workbook->setAutoDefault(false);
  auto* close = new QPushButton(QString::fromUtf8("&Kapat"), this);
  close->setObjectName("kapat");
  close->setAutoDefault(false);
  buttons->addWidget(saved_, 1);
  buttons->addWidget(workbook);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  setTabOrder(awards_, table_);
  setTabOrder(table_, workbook);
  setTabOrder(workbook, close);
  connect(awards_, &QSpinBox::valueChanged, this, [this] { show_awards(); });
  connect(workbook, &QPushButton::clicked, this, [this] { save_workbook(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  // The first fill of the third cut and the table; setting the entry's value earlier reached no
  // handler.
  show_awards();
  awards_->setFocus();
  QSize size(1000, 700);
  // At most 95 percent of the usable screen, to leave room for the window's frame: a usable area
  // of 1280 by 720 allows 1216 by 684, so the window becomes 1000 by 684.
  if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() * 19 / 20);
  resize(size);
  // A hidden window gets its resize event when it is first shown, so the split is laid out here by
  // hand.
  lay_out(size);
}

DistributionWindow::~DistributionWindow() = default;

void DistributionWindow::lay_out(const QSize& size) {
  // Side by side where the window is wide enough for the chart's labels and
  // the unit texts; one above the other in a narrow one (a small screen, a
  // large scale), each then the window's whole width. The chart takes the
  // larger part.
  const Qt::Orientation o = size.width() >= kSideBySideWidth ? Qt::Horizontal : Qt::Vertical;
  // The splitter starts out horizontal, so laid_out_ lets the first call through to set the
  // proportions. Later calls act on a change of direction alone, and a divider the user has
  // dragged keeps its place in other resizes.
  if (o == split_->orientation() && laid_out_) return;
  split_->setOrientation(o);
  // (The splitter shares out its length in these proportions.)
  split_->setSizes({11000, 9000});
  laid_out_ = true;
}

void DistributionWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  lay_out(size());
}

// Usable once both axes are in the chart. The series has to be added before an axis is attached to
// it, and the chart then owns it.
QLineSeries* DistributionWindow::cut_line(double total, const QString& name, const QColor& colour) {
  auto* line = new QLineSeries;
  line->setName(name);
  QPen pen(colour);
  pen.setWidth(3);
  line->setPen(pen);
  chart_->addSeries(line);
  line->attachAxis(line_x_);
  line->attachAxis(count_axis_);
  place_line(line, total);
  return line;
}

void DistributionWindow::place_line(QLineSeries* line, double total) {
  // A total outside the bands is drawn at the nearer edge of the axis and not outside the plot.
  const double x = std::clamp(position_of(static_cast<std::int64_t>(total)), line_x_->min(), line_x_->max());
  line->replace(QList<QPointF>{{x, 0}, {x, top_}});
}

QString DistributionWindow::awards_text() const { return awards_cut_->text(); }

void DistributionWindow::show_awards() {
  // Has to come first: the cut read below, and the units that fill_table reads, are those for the
  // new count.
  listing_.set_awards(awards_->value());
  const listings::Cut& c = listing_.awards_cut();
  awards_cut_->setText(to_qstring(listings::DistributionListing::cut_text(c)));
  // With nobody taken there is no total to show, and the line is hidden until a later count yields
  // one.
  awards_line_->setVisible(c.taken > 0);
  awards_line_->setName(QString::fromUtf8("%1 burs: %2").arg(c.rank).arg(c.total));
  place_line(awards_line_, static_cast<double>(c.total));
  fill_table();
}

void DistributionWindow::fill_table() {
  const auto& units = listing_.units();
  // Read before the row count changes, since removing rows can move the current one.
  const int current = table_->currentRow();
  table_->setRowCount(static_cast<int>(units.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const listings::UnitRow& u = units[static_cast<std::size_t>(row)];
    const QString cells[] = {to_qstring(u.unit), QString::number(u.results), QString::number(u.at_or_above),
                             QString::number(u.highest), QString::number(u.lowest)};
    for (int c = 0; c < table_->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The first column gets what width is left and may cut a long unit name; the tooltip has it
      // whole.
      if (c == 0) item->setToolTip(cells[c]);
      table_->setItem(row, c, item);
    }
  }
  for (int c = 1; c < table_->columnCount(); ++c) table_->resizeColumnToContents(c);
  // Keeps the row's position, not its unit: row 7 of a list that shrinks to 5 rows becomes row 4,
  // and the -1 of the first fill becomes 0. The test matters because clamp needs an upper bound no
  // lower than 0.
  if (table_->rowCount() > 0) table_->selectRow(std::clamp(current, 0, table_->rowCount() - 1));
}

// The listing writes the workbook and leaves the outcome in last_build, which is read after
// excel() returns. The name comes back only for a saved file; otherwise the result is empty and
// the label keeps its text.
std::string DistributionWindow::save_workbook() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  listing_.excel();
  QApplication::restoreOverrideCursor();
  const listings::BuildResult& r = listing_.last_build();
  // A failed build has said why in a message box.
  if (!r.saved || r.file.empty()) return {};
  show_saved_and_open(saved_, ui_.open_file, r.file);
  return r.file;
}

void run_distribution_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  // Without an open result file there is nothing to count, so the problem is said and no listing
  // is made.
  if (!p.SONUC.is_open()) {
    frontend.message(result_file_problem(p) + " Dağılım gösterilemiyor.");
    return;
  }
  ui::NullWindow status;
  // The target, like the status window, is declared before the listing that uses it, so it is
  // destroyed after it.
  listings::WorkbookTarget<sheets::Workbook> target(
      listings::WorkbookTarget<sheets::Workbook>::Options{p.workdir, "", {}, {}});
  listings::DistributionListing listing(p, status, frontend, target);
  listing.opened();
  // Opening can end in a request to leave the program or in a closed listing; either way no window
  // appears and close_event is not called.
  if (p.end_requested || listing.closed()) return;
  {
    // The block destroys the window before close_event runs, since the window keeps a reference to
    // the listing.
    DistributionWindow window(p, frontend, listing, parent);
    window.exec();
  }
  listing.close_event();
}

}  // namespace burs::qt
