#include "gui/audit_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <string>

#include "audit/audit.h"
#include "gui/qt_frontend.h"
#include "support/result_file.h"

namespace burs::qt {
namespace {

class AuditWindowTest : public test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    ui.scripted = true;
    add(30, "Ayşe", "Çelik", 7);
    add(10, "Mehmet", "Öztürk", 0);
    report.findings = {
        {audit::Kind::Identity, test::number_text(30), "Ayşe Çelik", "Kimlik numarası geçerli değil", "12345678901",
         ""},
        {audit::Kind::Total, test::number_text(30), "Ayşe Çelik", "Kayıtlı toplam, kayıtlı yanıtların toplamı değil",
         "7", "0"},
        {audit::Kind::Changed, test::number_text(99), "Ali Kaya",
         "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil", "", "40"},
    };
    report.unrecognised = {{0, 4}};
  }
  template <class T>
  T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  QtFrontend ui;
  audit::Report report;
};

TEST_F(AuditWindowTest, CountsTheListSortedAndTheReceiptFromARow) {
  AuditWindow w(p, ui, report);
  EXPECT_EQ(w.windowTitle().toStdString(), "DENETİM");
  EXPECT_EQ(child<QLabel>(w, "counts")->text().toStdString(),
            "KİMLİK: 1    OKUNMAYAN YANIT: 0    DEĞİŞEN BAŞVURU: 1    ELLE TOPLAM: 1");
  EXPECT_NE(child<QLabel>(w, "unrecognised")->text().toStdString().find("OZDUR 4"), std::string::npos);
  QTableWidget* t = w.table();
  ASSERT_EQ(t->rowCount(), 3);
  ASSERT_EQ(t->columnCount(), 6);
  EXPECT_EQ(t->horizontalHeaderItem(5)->text().toStdString(), "Şimdiki");
  EXPECT_EQ(t->item(0, 0)->text().toStdString(), "KİMLİK");
  EXPECT_EQ(t->item(0, 3)->text().toStdString(), "Kimlik numarası geçerli değil");

  // Sorted by number, highest first: the applicant not stored comes first.
  t->sortItems(1, Qt::DescendingOrder);
  EXPECT_EQ(w.number_at(0), test::number_text(99));
  EXPECT_EQ(t->item(0, 2)->text().toStdString(), "Ali Kaya");

  // Its row has no receipt: said in a message box.
  t->selectRow(0);
  w.show_receipt();
  ASSERT_EQ(ui.seen.size(), 1u);
  EXPECT_NE(ui.seen[0].find("kayıtlı değil"), std::string::npos) << ui.seen[0];

  // A stored one's receipt opens over the window.
  t->selectRow(1);
  std::string opened;
  QTimer::singleShot(0, &w, [&] {
    if (QWidget* m = QApplication::activeModalWidget()) {
      opened = m->windowTitle().toStdString() + " " + m->findChild<QLabel*>("number")->text().toStdString();
      m->close();
    }
  });
  child<QPushButton>(w, "ayrinti")->click();
  EXPECT_EQ(opened, "PUAN AYRINTISI " + test::number_text(30));
}

}  // namespace
}  // namespace burs::qt
