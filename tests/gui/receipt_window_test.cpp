#include "gui/receipt_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "evaluation/score_receipt.h"
#include "gui/qt_frontend.h"
#include "records/cp1254.h"
#include "support/temp_dir.h"

namespace burs::qt {
namespace {

namespace fs = std::filesystem;

// Points 100 + 20 + 30; stored as `stored`.
evaluation::Receipt receipt(std::int32_t stored) {
  SON s;
  s.OGRNO.set_number(12);
  s.OGRADI = from_utf8("Ayşe");
  s.OGRSOY = from_utf8("Çelik");
  s.BIRADI = from_utf8("FEN FAKÜLTESİ");
  s.BOLADI = from_utf8("FİZİK");
  s.OZDUR = "E";
  s.AYERLESIM = "3";
  s.BABADUR = "3";
  s.TOPLAM = stored;
  return evaluation::score_receipt(s);
}

class ReceiptWindowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ui.scripted = true;
  }
  template <class T = QLabel>
  static T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static QString row_of(const QTableWidget* t, int row) {
    QStringList cells;
    for (int c = 0; c < t->columnCount(); ++c) cells << t->item(row, c)->text();
    return cells.join('|');
  }

  QtFrontend ui;
};

TEST_F(ReceiptWindowTest, ShowsTheHeadingAndTheCriteria) {
  ReceiptWindow w(receipt(150), ui, dir_);
  w.show();
  EXPECT_EQ(w.windowTitle(), "PUAN AYRINTISI");
  EXPECT_EQ(child(w, "number")->text(), "00000000012");
  EXPECT_EQ(child(w, "name")->text(), QString::fromUtf8("Ayşe Çelik"));
  EXPECT_EQ(child(w, "unit")->text(), QString::fromUtf8("FEN FAKÜLTESİ"));
  EXPECT_EQ(child(w, "department")->text(), QString::fromUtf8("FİZİK"));
  EXPECT_EQ(child(w, "total")->text(), "150");
  EXPECT_EQ(w.findChild<QLabel*>("recomputed_total"), nullptr);
  EXPECT_FALSE(child(w, "difference")->isVisible());

  const QTableWidget* t = w.table();
  ASSERT_EQ(t->rowCount(), 37);
  QStringList headers;
  for (int c = 0; c < t->columnCount(); ++c) headers << t->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headers.join('|'), QString::fromUtf8("No|Ölçüt|Yanıt|Açıklama|Puan|Toplam"));
  EXPECT_EQ(row_of(t, 0), "1|Bedensel Engel|E||100|100");
  EXPECT_EQ(row_of(t, 2), QString::fromUtf8("3|Yerleşim Yeri|3|Köy|20|120"));
  EXPECT_EQ(row_of(t, 4), QString::fromUtf8("5|Baba Durumu|3|Baba Şehit|30|150"));
  EXPECT_EQ(row_of(t, 36), QString::fromUtf8("37|Aylık|||0|150"));
}

TEST_F(ReceiptWindowTest, AStoredTotalChangedByHandShowsBothAndTheDifference) {
  ReceiptWindow w(receipt(230), ui, dir_);
  w.show();
  EXPECT_EQ(w.findChild<QLabel*>("total"), nullptr);
  EXPECT_EQ(child(w, "stored_total")->text(), "230");
  EXPECT_EQ(child(w, "recomputed_total")->text(), "150");
  const QLabel* difference = child(w, "difference");
  EXPECT_TRUE(difference->isVisible());
  EXPECT_TRUE(difference->text().contains(QString::fromUtf8("80 puan fazla"))) << difference->text().toStdString();
}

// By the keyboard alone: the arrows move inside the table, Tab goes on to
// "PDF" and "ÇIKIŞ", and Space there saves the page or closes the window.
TEST_F(ReceiptWindowTest, TabLeavesTheTableForTheButtons) {
  ReceiptWindow w(receipt(230), ui, dir_ + "/");
  std::vector<std::string> opened;
  ui.open_file = [&](const std::string& f, std::function<void()>) { opened.push_back(f); };
  w.show();
  w.table()->setFocus();
  w.table()->setCurrentCell(0, 0);
  QTest::keyClick(w.table(), Qt::Key_Down);
  QTest::keyClick(w.table(), Qt::Key_Right);
  EXPECT_EQ(w.table()->currentRow(), 1);
  EXPECT_EQ(w.table()->currentColumn(), 1);
  QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.focusWidget(), child<QPushButton>(w, "pdf"));
  QTest::keyClick(w.focusWidget(), Qt::Key_Space);
  EXPECT_EQ(opened.size(), 1u);
  QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.focusWidget(), child<QPushButton>(w, "cikis"));
  QTest::keyClick(w.focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(w.isVisible());
}

// "PDF" saves into the working directory under a new name each time and
// opens what it saved.
TEST_F(ReceiptWindowTest, PdfSavesUnderANewNameAndOpensIt) {
  fs::create_directory("calisma");
  ReceiptWindow w(receipt(230), ui, dir_ + "/calisma/");
  w.clock = [] {
    LocalTime t;
    t.year = 2026, t.month = 12, t.day = 18, t.hour = 9, t.minute = 5, t.second = 3;
    return t;
  };
  std::vector<std::string> opened;
  ui.open_file = [&](const std::string& f, std::function<void()>) { opened.push_back(f); };
  w.show();
  QTest::mouseClick(child<QPushButton>(w, "pdf"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(w, "pdf"), Qt::LeftButton);
  const std::string first = dir_ + "/calisma/PUAN AYRINTISI 00000000012 2026-12-18 09-05-03.pdf";
  const std::string second = dir_ + "/calisma/PUAN AYRINTISI 00000000012 2026-12-18 09-05-03 (2).pdf";
  EXPECT_EQ(opened, (std::vector<std::string>{first, second}));
  EXPECT_TRUE(fs::is_regular_file(first));
  EXPECT_TRUE(fs::is_regular_file(second));
  EXPECT_EQ(child(w, "pdf_file")->text(), "Kaydedildi: PUAN AYRINTISI 00000000012 2026-12-18 09-05-03 (2).pdf");
  EXPECT_TRUE(ui.seen.empty());

  // A directory that is not there: the message box says so, nothing opens.
  ReceiptWindow nowhere(receipt(230), ui, dir_ + "/yok/");
  EXPECT_EQ(nowhere.save_pdf(), "");
  ASSERT_EQ(ui.seen.size(), 1u);
  EXPECT_NE(ui.seen[0].find("yok"), std::string::npos) << ui.seen[0];
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace burs::qt
