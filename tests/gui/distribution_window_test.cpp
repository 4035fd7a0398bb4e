/*
 * Checks the score distribution window against five stored results: the cut for a number of
 * awards, its line on the chart, the units' table, the workbook and the layout. The fixture stores
 * the results, then makes a workbook target with a fixed clock and a listing that uses it, and the
 * tests build the window on that listing. A number typed in the window goes to the listing, and
 * the sentence, the line and the table follow from it.
 */
#include "gui/distribution_window.h"

#include <gtest/gtest.h>

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/qt_frontend.h"
#include "listings/distribution.h"
#include "sheets/workbook.h"
#include "support/result_file.h"
#include "ui/window.h"

namespace burs::qt {
namespace {

class DistributionWindowTest : public test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    ui.scripted = true;
    // From the top the totals are 120, 95, 95, 95 and 7. The three equal ones, spread over two
    // units, make a cut that falls inside a tie.
    add(20, "Zeynep", "Işık", 95, "FEN FAKÜLTESİ", "TARİH");
    add(10, "Ali", "Öztürk", 120, "TIP FAKÜLTESİ", "TIP");
    add(30, "Ayşe", "Çelik", 7, "FEN FAKÜLTESİ", "FİZİK");
    add(5, "Ayşe", "Acar", 95, "FEN FAKÜLTESİ", "TARİH");
    add(6, "Can", "Acar", 95, "TIP FAKÜLTESİ", "TIP");
    p.workdir = dir_ + "/";
    target = std::make_unique<listings::WorkbookTarget<sheets::Workbook>>(
        listings::WorkbookTarget<sheets::Workbook>::Options{dir_ + "/",
                                                            "",
                                                            [] {
                                                              // A fixed time makes the workbook's name
                                                              // predictable: this one gives "2026-12-19 10-04-05".
                                                              LocalTime t;
                                                              t.year = 2026, t.month = 12, t.day = 19, t.hour = 10,
                                                              t.minute = 4, t.second = 5;
                                                              return t;
                                                            },
                                                            {}});
    listing = std::make_unique<listings::DistributionListing>(p, status, ui, *target);
    listing->opened();
  }
  template <class T>
  T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The chart's line named from `prefix` on, and where it stands.
  std::vector<QPointF> line(const DistributionWindow& w, const QString& prefix) {
    for (QAbstractSeries* s : w.chart_view()->chart()->series()) {
      auto* l = qobject_cast<QLineSeries*>(s);
      if (!l || !l->isVisible() || !l->name().startsWith(prefix)) continue;
      // Kept in a local because points() returns a list by value, and begin() and end() must
      // belong to the same list.
      const QList<QPointF> points = l->points();
      return {points.begin(), points.end()};
    }
    ADD_FAILURE() << prefix.toStdString();
    return {};
  }

  QtFrontend ui;
  ui::NullWindow status;
  std::unique_ptr<listings::WorkbookTarget<sheets::Workbook>> target;
  // Declared last so that it is destroyed first, while the target, the status window and the
  // frontend it was given still exist.
  std::unique_ptr<listings::DistributionListing> listing;
};

// By the keyboard alone: the number typed moves the third line, its
// sentence and the units' table; Tab goes on to the table and the workbook
// button, whose Space writes the workbook and opens it.
TEST_F(DistributionWindowTest, TheNumberMovesTheCutAndTheWorkbookFromTheKeyboard) {
  std::vector<std::string> opened;
  // Records the path instead of starting a program, and has to be in place before Space is
  // pressed.
  ui.open_file = [&](const std::string& f, std::function<void()>) { opened.push_back(f); };
  DistributionWindow w(p, ui, *listing);
  w.show();
  ASSERT_EQ(w.focusWidget(), w.awards());
  EXPECT_EQ(w.awards()->value(), 1000);
  // Fewer results than 1000: all of them.
  EXPECT_EQ(w.awards_text().toStdString(),
            "Sonuç 1000 taneden az; sonuncusu 7 puan; bu puanda 1 sonuç eşit, 1000 burs 5 kişi demek.");

  // Selects the 1000 already there, so that the 2 replaces it and is not added to its digits.
  QTest::keyClick(w.awards(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w.awards(), "2");
  EXPECT_EQ(listing->awards(), 2);
  // The second total from the top is 95. Three results share it and one stands above, so 2 awards
  // come to 1 + 3 = 4 people.
  EXPECT_EQ(w.awards_text().toStdString(), "2. sonuç 95 puan; bu puanda 3 sonuç eşit, 2 burs 4 kişi demek.");
  // The line stands inside the band of 75 to 99 (drawn centred on 3).
  const std::vector<QPointF> at = line(w, QString::fromUtf8("2 burs: 95"));
  ASSERT_EQ(at.size(), 2u);
  EXPECT_GT(at[0].x(), 2.5);
  EXPECT_LT(at[0].x(), 3.5);
  QTableWidget* t = w.table();
  ASSERT_EQ(t->rowCount(), 3);
  EXPECT_EQ(t->item(0, 0)->text().toStdString(), "FEN FAKÜLTESİ FİZİK");
  EXPECT_EQ(t->item(1, 0)->text().toStdString(), "FEN FAKÜLTESİ TARİH");
  // Column 2 counts the unit's results at or above the cut of 95: both of TARİH, none of FİZİK
  // with its 7, and both of TIP with 120 and 95. Together they are the 4 people of the sentence.
  EXPECT_EQ(t->item(1, 2)->text().toStdString(), "2");
  EXPECT_EQ(t->item(0, 2)->text().toStdString(), "0");
  EXPECT_EQ(t->item(2, 2)->text().toStdString(), "2");

  QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.focusWidget(), t);
  QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.focusWidget(), child<QPushButton>(w, "cizelge_dosyasi"));
  QTest::keyClick(w.focusWidget(), Qt::Key_Space);
  const std::string file = dir_ + "/DAĞILIM 2026-12-19 10-04-05.xlsx";
  EXPECT_EQ(opened, std::vector<std::string>{file});
  // The recorded path alone proves no file, since open_file is replaced here, so the disk is
  // checked too.
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(child<QLabel>(w, "workbook_file")->text().toStdString(), "Kaydedildi: DAĞILIM 2026-12-19 10-04-05.xlsx");
  EXPECT_TRUE(ui.seen.empty());
}

// Chart and table side by side in a wide window, one above the other in a
// narrow one (1024 by 768 at scale 2 leaves 512 by 384), and back.
TEST_F(DistributionWindowTest, NarrowWindowPutsTheTableBelowTheChart) {
  DistributionWindow w(p, ui, *listing);
  // Shown before it is resized, because Qt holds back the resize events of a hidden widget until
  // it is shown.
  w.show();
  auto* split = child<QSplitter>(w, "split");
  w.resize(1000, 700);
  // Lets pending layout work finish before the sizes are read.
  QApplication::processEvents();
  EXPECT_EQ(split->orientation(), Qt::Horizontal);
  EXPECT_GT(w.chart_view()->width(), w.table()->width());
  w.resize(500, 380);
  QApplication::processEvents();
  EXPECT_EQ(split->orientation(), Qt::Vertical);
  // Stacked, both parts take the splitter's full width, so their widths must be equal; side by
  // side the chart was the wider.
  EXPECT_EQ(w.chart_view()->width(), w.table()->width());
  EXPECT_GT(w.chart_view()->height(), 0);
  EXPECT_GT(w.table()->height(), 0);
  // Growing again shows that the switch is not one way.
  w.resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(split->orientation(), Qt::Horizontal);
}

}  // namespace
}  // namespace burs::qt
