#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>

#include "gui/main_frame.h"
#include "gui/qt_frontend.h"
#include "gui/text_listing_window.h"
#include "gui/window_procedures.h"
#include "gui/work_windows.h"
#include "outputs/outputs_fixture.h"
#include "outputs/ranked_transfer.h"
#include "support/recorder.h"

namespace burs::qt {
namespace {

class OutputsWindowsTest : public burs::test::OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    frontend.scripted = true;
    add(1, 90, "Şükrü", "Çağlayan");
    add(2, 75);
    add(3, 80);
  }
  // Shows the window and waits until it has closed itself.
  static bool runs_and_closes(QDialog& w) {
    QSignalSpy finished(&w, &QDialog::finished);
    w.show();
    return finished.count() > 0 || finished.wait(10000);
  }
  QtFrontend frontend;
};

TEST_F(OutputsWindowsTest, TransferWindowRunsAndClosesItself) {
  WorkWindow w(frontend, transfer_job(*p));
  EXPECT_EQ(w.windowTitle(), "DEGERLENDIRME");
  ASSERT_TRUE(runs_and_closes(w));
  EXPECT_TRUE(w.finished());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.findChild<QLabel*>("zone1")->text(), "3");
  EXPECT_EQ(w.findChild<QLabel*>("zone3")->text(), "YENI DOSYA ACILIYOR");
  store::File<RAP> f(store::ranking_file_kind());
  f.set_name("SSONUC.tps");
  ASSERT_TRUE(f.open());
  long long n = 0;
  ASSERT_TRUE(f.count(n));
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(frontend.seen.empty());
}

// The transfer and the export close their windows by themselves at once;
// zone 1 of the frame then says what they wrote.
TEST_F(OutputsWindowsTest, TheFrameSaysWhatTheWindowsThatClosedThemselvesWrote) {
  MainFrame frame(*p, frontend, all_window_procedures());
  frontend.set_parent(&frame);
  frame.show();
  const struct {
    const char* item;
    const char* said;
  } cases[] = {
      {"item_sonuc_aktarma", "SSONUC.tps: 3 kayıt yazıldı"},
      {"item_ascii", "BILGI.TXT: 3 satır yazıldı"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    frame.findChild<QAction*>(c.item)->trigger();
    EXPECT_EQ(frame.zone(1)->text().toStdString(), c.said);
  }
  frontend.set_parent(nullptr);
}

TEST_F(OutputsWindowsTest, AsciiExportWindowLoadsExportsAndClosesItself) {
  WorkWindow w(frontend, ascii_export_job(*p));
  EXPECT_EQ(w.windowTitle(), "ASCII DOSYASI");
  EXPECT_EQ(w.findChildren<QPushButton*>().size(), 0);
  ASSERT_NE(w.findChild<QProgressBar*>("PB"), nullptr);
  ASSERT_TRUE(runs_and_closes(w));
  EXPECT_EQ(lines_of(read_file("BILGI.TXT")).size(), 4u);
  EXPECT_EQ(w.findChild<QLabel*>("zone3")->text(), QString::fromUtf8("KİMLİK DOSYASI AÇILIYOR"));
  EXPECT_EQ(p->SONUCQUE.count(), 0u);  // the results are read, not held
}

TEST_F(OutputsWindowsTest, TextListingWindowOffersTheFilesAndWritesTheListing) {
  {
    ui::Recorder r;
    auto rw = r.open_progress_window("DEGERLENDIRME", 0, 100, 3);
    outputs::RankedTransfer(*p, *rw, r).opened();
  }
  TextListingWindow w(*p, frontend);
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("İSİM DOKUM"));
  auto* ok = w.findChild<QPushButton*>("ok");
  auto* iptal = w.findChild<QPushButton*>("iptal");
  auto* yeni = w.findChild<QPushButton*>("yeni");
  ASSERT_TRUE(ok && iptal && yeni);
  EXPECT_EQ(ok->text(), " &OK ");
  EXPECT_EQ(iptal->text(), " &IPTAL ");
  EXPECT_EQ(yeni->text(), " &YENI ");
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

  QComboBox* name = w.file_name();
  name->showPopup();
  ASSERT_EQ(name->count(), 1);
  EXPECT_EQ(name->itemText(0), "SSONUC.tps");
  name->hidePopup();
  name->setCurrentIndex(0);
  emit name->activated(0);
  EXPECT_EQ(w.findChild<QLabel*>("zone1")->text(), "SSONUC.tps");

  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(lines_of(read_file("SSONUCS.TXT")).size(), 4u);
  EXPECT_EQ(w.findChild<QLabel*>("zone1")->text(), "3");
  EXPECT_EQ(w.focusWidget(), yeni);
  // The new text file is offered next time.
  name->showPopup();
  EXPECT_EQ(name->count(), 2);
  name->hidePopup();

  QTest::mouseClick(yeni, Qt::LeftButton);
  EXPECT_TRUE(w.focusWidget() == name || name->isAncestorOf(w.focusWidget()));
  // A name typed in, then OK once more: a second block in the same file.
  name->setEditText("SSONUC.tps");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(lines_of(read_file("SSONUCS.TXT")).size(), 8u);

  QSignalSpy finished(&w, &QDialog::finished);
  QTest::mouseClick(iptal, Qt::LeftButton);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_TRUE(frontend.seen.empty());
}

// OK without a file name (none, or blanks) is a slip mended in the window: a
// message box says so and the keyboard goes back to the name; the prompt
// that offers to end the program does not open.
TEST_F(OutputsWindowsTest, TextListingWindowWithoutAFileNameSaysSoInAMessageBox) {
  TextListingWindow w(*p, frontend);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  frontend.scripted_stops = {ui::StopAnswer::End};
  for (const char* typed : {"", "   "}) {
    w.file_name()->setEditText(typed);
    QTest::keyClick(w.findChild<QPushButton*>("ok"), Qt::Key_Space);
  }
  EXPECT_EQ(frontend.seen, std::vector<std::string>(2, std::string(kNoFileNameText)));
  EXPECT_EQ(frontend.scripted_stops.size(), 1u) << "no stop prompt";
  EXPECT_FALSE(p->end_requested);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.focusWidget() == w.file_name() || w.file_name()->isAncestorOf(w.focusWidget()));
}

// A window that goes while a name is being typed: the entry loses the focus
// and ends its editing as the dialog goes, and nothing of the window may run
// then.
TEST_F(OutputsWindowsTest, TextListingWindowGoesWhileANameIsTyped) {
  auto w = std::make_unique<TextListingWindow>(*p, frontend);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  w->file_name()->setFocus();
  QTest::keyClicks(w->file_name()->lineEdit(), "SSONUC");
  w.reset();
  EXPECT_TRUE(frontend.seen.empty());
}

}  // namespace
}  // namespace burs::qt
