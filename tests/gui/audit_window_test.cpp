#include "gui/audit_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
            "ÖĞRENCİ NUMARASI: 0    KİMLİK: 1    OKUNMAYAN YANIT: 0    DEĞİŞEN BAŞVURU: 1    ELLE TOPLAM: 1");
  // The criteria by their names, not the applicant table's fields.
  const std::string unrecognised = child<QLabel>(w, "unrecognised")->text().toStdString();
  EXPECT_NE(unrecognised.find("Bedensel Engel 4"), std::string::npos) << unrecognised;
  EXPECT_EQ(unrecognised.find("OZDUR"), std::string::npos) << unrecognised;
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

// Sorting by the keyboard alone: Alt+S takes it to the column chosen, the
// arrows choose another, Alt+T turns the order round; a click on a caption
// shows in the choice.
TEST_F(AuditWindowTest, SortsByAColumnFromTheKeyboard) {
  AuditWindow w(p, ui, report);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.table()->setFocus();
  const auto numbers = [&] {
    std::string s;
    for (int r = 0; r < w.table()->rowCount(); ++r) s += w.number_at(r).substr(9) + " ";
    return s;
  };
  const auto names = [&] {
    std::string s;
    for (int r = 0; r < w.table()->rowCount(); ++r) s += w.table()->item(r, 3)->text().left(4).toStdString() + " ";
    return s;
  };
  ASSERT_EQ(numbers(), "30 30 99 ");
  QTest::keyClick(w.focusWidget(), Qt::Key_S, Qt::AltModifier);
  auto* column = child<QComboBox>(w, "sort_column");
  ASSERT_EQ(w.focusWidget(), column);
  QTest::keyClick(column, Qt::Key_Down);  // Öğrenci No
  EXPECT_EQ(numbers(), "30 30 99 ");
  // A check box's key ticks it as a click seen on the screen, which ends a
  // moment later.
  QTest::keyClick(w.focusWidget(), Qt::Key_T, Qt::AltModifier);  // highest first
  EXPECT_TRUE(QTest::qWaitFor([&] { return numbers() == "99 30 30 "; }, 5000)) << numbers();
  QTest::keyClick(column, Qt::Key_Down);
  QTest::keyClick(column, Qt::Key_Down);  // Bulgu, still highest first
  EXPECT_EQ(names(), "Kiml Kayı Etki ");
  QTest::keyClick(column, Qt::Key_Home);  // Tür: the check's own order, turned round
  EXPECT_EQ(names(), "Etki Kayı Kiml ");
  QTest::keyClick(w.focusWidget(), Qt::Key_T, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return names() == "Kiml Kayı Etki "; }, 5000)) << names();

  w.table()->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
  EXPECT_EQ(column->currentText().toStdString(), "Adı Soyadı");
  EXPECT_TRUE(child<QCheckBox>(w, "sort_descending")->isChecked());
}

// By the keyboard alone: from the list, Tab goes on to "PUAN AYRINTISI" and
// "HESAP TABLOSU"; Space there writes the workbook into the working
// directory under a new name and opens it. A directory that cannot be
// written is said, and nothing opens.
TEST_F(AuditWindowTest, TheWorkbookWrittenAndOpenedFromTheKeyboard) {
  namespace fs = std::filesystem;
  fs::create_directory("calisma");
  p.workdir = dir_ + "/calisma/";
  AuditWindow w(p, ui, report);
  w.clock = [] {
    LocalTime t;
    t.year = 2026, t.month = 12, t.day = 19, t.hour = 10, t.minute = 4, t.second = 5;
    return t;
  };
  std::vector<std::string> opened;
  ui.open_file = [&](const std::string& f, std::function<void()>) { opened.push_back(f); };
  w.show();
  w.table()->setFocus();
  QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.focusWidget(), child<QPushButton>(w, "ayrinti"));
  QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(w.focusWidget(), child<QPushButton>(w, "hesap_tablosu"));
  QTest::keyClick(w.focusWidget(), Qt::Key_Space);
  QTest::keyClick(w.focusWidget(), Qt::Key_Space);
  const std::string first = dir_ + "/calisma/DENETİM 2026-12-19 10-04-05.xlsx";
  const std::string second = dir_ + "/calisma/DENETİM 2026-12-19 10-04-05 (2).xlsx";
  EXPECT_EQ(opened, (std::vector<std::string>{first, second}));
  EXPECT_TRUE(fs::is_regular_file(first));
  EXPECT_TRUE(fs::is_regular_file(second));
  EXPECT_EQ(child<QLabel>(w, "workbook_file")->text().toStdString(),
            "Kaydedildi: DENETİM 2026-12-19 10-04-05 (2).xlsx");
  EXPECT_TRUE(ui.seen.empty());

  p.workdir = dir_ + "/yok/";
  AuditWindow elsewhere(p, ui, report);
  EXPECT_EQ(elsewhere.save_workbook(), "");
  ASSERT_EQ(ui.seen.size(), 1u);
  EXPECT_EQ(ui.seen[0].rfind("Denetim çizelgesi yazılamadı: ", 0), 0u) << ui.seen[0];
  EXPECT_EQ(opened.size(), 2u);
}

// A check that takes a while shows, over its parent, how far it has read,
// and hands back its status; a quick one shows nothing.
TEST_F(AuditWindowTest, ALongCheckSaysHowFarItHasRead) {
  QWidget parent;
  parent.show();
  std::atomic<bool> seen = false;
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (!box || !box->labelText().contains("1.234")) return;
    shown = box->labelText();
    seen = true;
  });
  poll.start(20);
  const Status s = run_with_progress(&parent, [&](audit::Progress& progress) {
    progress.applicants = 1234;  // grouped the Turkish way
    progress.results = 99;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!seen && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Status::error(Code::Io, "koptu");
  });
  EXPECT_EQ(s.text(), "koptu");
  EXPECT_EQ(shown.toStdString(), "Denetim yapılıyor: 1.234 başvuru, 99 sonuç okundu");

  seen = false;
  EXPECT_TRUE(run_with_progress(&parent, [](audit::Progress&) { return Status::ok(); }));
  EXPECT_FALSE(seen);
}

}  // namespace
}  // namespace burs::qt
