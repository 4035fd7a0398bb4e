#include "gui/change_history_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <string>

#include "gui/qt_frontend.h"
#include "lookup/change_history.h"
#include "support/result_file.h"

namespace burs::qt {
namespace {

using lookup::office_time;

TEST(OfficeTime, AJournalTimeReadsAsTheOfficesDateAndTime) {
  EXPECT_EQ(office_time("2027-01-03T08:33:20+03:00"), "03/01/2027 08:33:20");
  EXPECT_EQ(office_time("2026-12-31T23:59:59-05:30"), "31/12/2026 23:59:59");
  // Anything else is shown as it is, never cut into a wrong date.
  for (const char* other : {"", "2027-01-03", "2027-01-03 08:33:20", "2027-AB-03T08:33:20+03:00"})
    EXPECT_EQ(office_time(other), other) << other;
}

class ChangeHistoryWindowTest : public burs::test::ResultFileTest {};

// Each entry shows the number the chain's state names, its time as the
// office reads it, and, once highlighted, its whole change and reason below
// a list whose change column leaves the reason in sight.
TEST_F(ChangeHistoryWindowTest, EntriesShowTheirNumbersTimesAndWholeChange) {
  add(10, "Mehmet", "Öztürk", 120);
  SON r;
  ASSERT_TRUE(stored(10, r));
  r.OGRADI = std::string(20, 'A');
  r.OGRSOY = std::string(20, 'B');
  r.TOPLAM = 130;
  ASSERT_TRUE(p.SONUC.correct(r.OGRNO.view(), r, "itiraz kabul edildi"));
  QtFrontend ui;
  ui.scripted = true;
  ChangeHistoryWindow w(p, ui);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  QTableWidget* t = w.table();
  ASSERT_EQ(t->rowCount(), 2);
  EXPECT_EQ(t->horizontalHeaderItem(0)->text().toStdString(), "No");
  // Newest first: the correction is entry 2.
  EXPECT_EQ(t->item(0, 0)->text().toStdString(), "2");
  EXPECT_EQ(t->item(1, 0)->text().toStdString(), "1");
  const std::string time = t->item(0, 1)->text().toStdString();
  EXPECT_EQ(time.size(), std::string("03/01/2027 08:33:20").size()) << time;
  EXPECT_EQ(time[2], '/');
  EXPECT_NE(t->item(0, 1)->toolTip().toStdString().find('T'), std::string::npos) << "the stamp as kept";

  const std::string change = t->item(0, 5)->text().toStdString();
  EXPECT_NE(change.find("TOPLAM: 120 → 130"), std::string::npos) << change;
  EXPECT_LE(t->columnWidth(5), t->fontMetrics().horizontalAdvance(QString(60, QChar('n'))));
  const std::string detail = w.detail()->toPlainText().toStdString();
  EXPECT_EQ(detail.rfind("2. kayıt, " + time + ", DÜZELT: ", 0), 0u) << detail;
  EXPECT_NE(detail.find(change), std::string::npos) << detail;
  EXPECT_NE(detail.find("Gerekçe: itiraz kabul edildi"), std::string::npos) << detail;

  // The arrows move the highlight, and the detail follows it.
  t->setFocus();
  QTest::keyClick(t, Qt::Key_Down);
  EXPECT_EQ(w.detail()->toPlainText().toStdString().rfind("1. kayıt, ", 0), 0u);
}

}  // namespace
}  // namespace burs::qt
