#include "gui/report_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gui/qt_frontend.h"
#include "gui/window_procedures.h"
#include "listings/full_listing.h"
#include "listings/general_listing.h"
#include "outputs/outputs_fixture.h"
#include "records/clock.h"
#include "sheets/workbook.h"
#include "support/recording_target.h"

namespace burs::qt {
namespace {

class ReportDialogTest : public burs::test::OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    frontend.scripted = true;
    frontend.open_file = [this](const std::string& f, std::function<void()>) { opened.push_back(f); };
    add(1, 90, "Şükrü", "Çağlayan");
    add(2, 75);
    add(3, 80);
  }

  template <class L>
  static ListingMaker maker() {
    return [](Program& p, ui::Window& w, ui::Frontend& f, listings::BuildTarget& t) {
      return std::unique_ptr<listings::SpreadsheetListing>(std::make_unique<L>(p, w, f, t));
    };
  }

  // Shows the window; once it has loaded, `then` runs inside its event loop.
  static void run(ReportDialog& w, const std::function<void()>& then) {
    QTimer::singleShot(0, &w, [&] {
      QTRY_VERIFY_WITH_TIMEOUT(w.findChild<QPushButton*>("BEXCEL")->isEnabled(), 10000);
      then();
    });
    w.exec();
  }

  QtFrontend frontend;
  listings::RecordingTarget target;
  std::vector<std::string> opened;
};

// Through the real window and the real workbook: it loads on opening, every
// Excel press writes one new workbook file and names it in OLEX, the exit
// button closes the window. The test only notes what would be opened.
TEST_F(ReportDialogTest, TwoPressesWriteTwoWorkbooksThenExitCloses) {
  const Clock at_half_past_two = [] {
    LocalTime t;
    t.year = 2026, t.month = 12, t.day = 18, t.hour = 14, t.minute = 30, t.second = 5;
    return t;
  };
  listings::WorkbookTarget<sheets::Workbook> workbooks({dir_, "", at_half_past_two, {}});
  ReportDialog w(*p, frontend, listings::kGeneralListing, maker<listings::GeneralListing>(), workbooks);
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("PUANA GÖRE GENEL DÖKÜM"));
  EXPECT_EQ(w.findChild<QProgressBar*>("PB"), nullptr) << "the general listing has no progress bar";
  const std::vector<std::string> files = {dir_ + "/GENEL DOKUM 2026-12-18 14-30-05.xlsx",
                                          dir_ + "/GENEL DOKUM 2026-12-18 14-30-05 (2).xlsx"};
  run(w, [&] {
    EXPECT_EQ(w.findChild<QLabel*>("zone1")->text(), "3");
    for (const std::string& file : files) {
      QTest::mouseClick(w.findChild<QPushButton*>("BEXCEL"), Qt::LeftButton);
      EXPECT_TRUE(std::filesystem::exists(file)) << file;
      const QString olex = w.findChild<QLabel*>("OLEX")->text();
      EXPECT_NE(olex.indexOf(QString::fromStdString(std::filesystem::path(file).filename().string())), -1)
          << olex.toStdString();
    }
    QTest::mouseClick(w.findChild<QPushButton*>("EXITREPORT"), Qt::LeftButton);
  });
  EXPECT_EQ(opened, files);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(p->SONUCQUE.count(), 0u) << "the close empties the list";
  EXPECT_TRUE(frontend.seen.empty());
}

// The real window of "GENEL S&ONUC" in a working directory given by a
// relative name, by the keyboard alone: Enter on the window builds, the focus
// stays on the Excel button so that Space builds again, Escape closes the
// window with the listing's close steps. The opener gets the full path of the
// file written, for the build and for the link, and a file it could not open
// is said in the window with that path.
TEST_F(ReportDialogTest, TheRealWindowOpensWorkbooksByTheirFullPathFromTheKeyboard) {
  std::filesystem::create_directory("calisma");
  std::filesystem::current_path("calisma");
  bool fail = false;
  frontend.open_file = [&](const std::string& f, std::function<void()> failed) {
    opened.push_back(f);
    if (fail) failed();
  };
  QString not_opened, link;
  QWidget *focus_after_build = nullptr, *excel = nullptr;
  bool closed_by_escape = false;
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->objectName(), "report_window");
    excel = w->findChild<QPushButton*>("BEXCEL");
    QTRY_VERIFY_WITH_TIMEOUT(excel->isEnabled(), 10000);
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
    focus_after_build = w->focusWidget();
    fail = true;
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Space);
    auto* note = w->findChild<QLabel*>("not_opened");
    if (note && note->isVisible()) not_opened = note->text();
    const QRegularExpression href("href=\"([^\"]*)\"");
    link = href.match(w->findChild<QLabel*>("OLEX")->text()).captured(1);
    fail = false;
    emit w->findChild<QLabel*>("OLEX")->linkActivated(link);
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    closed_by_escape = !w->isVisible();
  });
  all_window_procedures().general(*p, frontend, nullptr);
  ASSERT_EQ(opened.size(), 3u);
  const std::string there = dir_ + "/calisma/";
  for (const std::string& f : opened) {
    EXPECT_EQ(f.rfind(there + "GENEL DOKUM ", 0), 0u) << f;
    EXPECT_TRUE(std::filesystem::is_regular_file(f)) << f;
  }
  EXPECT_NE(opened[0], opened[1]) << "Space after Enter built a second workbook";
  EXPECT_EQ(opened[2], opened[1]) << "the link opens the last workbook";
  EXPECT_EQ(link.toStdString(), opened[1]);
  EXPECT_EQ(focus_after_build, excel);
  EXPECT_TRUE(not_opened.contains(QString::fromUtf8("açılamadı"))) << not_opened.toStdString();
  EXPECT_TRUE(not_opened.contains(QString::fromStdString(opened[1]))) << not_opened.toStdString();
  EXPECT_TRUE(closed_by_escape);
  EXPECT_EQ(p->SONUCQUE.count(), 0u) << "Escape went through the listing's close";
  EXPECT_EQ(p->GLO.I, 0);
}

// The link to the workbook written is in the Tab order once there is one,
// and Enter or Space on it opens that workbook without building another.
TEST_F(ReportDialogTest, TabReachesTheLinkAndEnterOrSpaceOpensIt) {
  listings::WorkbookTarget<sheets::Workbook> workbooks({dir_, "", {}, {}});
  ReportDialog w(*p, frontend, listings::kGeneralListing, maker<listings::GeneralListing>(), workbooks);
  std::vector<QString> focus_before_build;
  run(w, [&] {
    auto* olex = w.findChild<QLabel*>("OLEX");
    // Nothing written yet: Tab goes round the two buttons only.
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
      focus_before_build.push_back(w.focusWidget()->objectName());
    }
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);  // builds
    ASSERT_EQ(opened.size(), 1u);
    int tabs = 0;
    while (w.focusWidget() != olex && tabs < 4) {
      QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
      ++tabs;
    }
    ASSERT_EQ(w.focusWidget(), olex);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(olex, key);
    QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(focus_before_build, (std::vector<QString>{"EXITREPORT", "BEXCEL", "EXITREPORT", "BEXCEL"}));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[1], opened[0]);
  EXPECT_EQ(opened[2], opened[0]);
  EXPECT_EQ(w.listing().builds(), 1) << "the keys on the link built nothing";
}

// While a build writes its file (most of a large build's time) the window
// is redrawn: the bar moves, and the link no longer names the workbook
// written before as if it were the new one. The file here takes until the
// test has seen that, or a few seconds at most.
TEST_F(ReportDialogTest, TheFullListingShowsProgressWhileItsFileIsWritten) {
  struct SlowTarget : listings::RecordingTarget {
    std::atomic<bool> release{false};
    int calls = 0;
    listings::BuildResult finish(std::string_view stem) override {
      if (++calls > 1) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!release && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return RecordingTarget::finish(stem);
    }
  } slow;
  slow.answer.file = "PUAN DOKUM eski.xlsx";
  ReportDialog w(*p, frontend, listings::kFullListing, maker<listings::FullListing>(), slow);
  std::set<int> bar_values;
  QString link_while_writing;
  run(w, [&] {
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);  // the first workbook
    ASSERT_NE(w.findChild<QLabel*>("OLEX")->text().indexOf("eski"), -1);
    slow.answer.file = "PUAN DOKUM yeni.xlsx";
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      bar_values.insert(w.findChild<QProgressBar*>("PB")->value());
      link_while_writing = w.findChild<QLabel*>("OLEX")->text();
      if (bar_values.size() >= 3) slow.release = true;
    });
    watch.start(10);
    QTest::keyClick(w.focusWidget(), Qt::Key_Return);  // the second, slowly written
    watch.stop();
    w.close();
  });
  EXPECT_GE(bar_values.size(), 3u) << "the bar moved while the file was written";
  EXPECT_EQ(link_while_writing.indexOf("eski"), -1) << link_while_writing.toStdString();
  EXPECT_NE(link_while_writing.indexOf(QString::fromUtf8("yazılıyor")), -1) << link_while_writing.toStdString();
  EXPECT_TRUE(slow.release) << "the test saw it before the file was written";
}

// The desktop's builds go into the working directory by its full name, so
// that a file that cannot be written there is said with its folder.
TEST_F(ReportDialogTest, TheDesktopTargetNamesTheWorkbookWithItsFolder) {
  std::filesystem::create_directory("calisma");
  std::filesystem::current_path("calisma");
  auto target = desktop_build_target();
  sheets::Automation& book = target->begin();
  book.create_object("Excel.Application");
  const listings::BuildResult r = target->finish("GENEL DOKUM");
  ASSERT_TRUE(r.saved) << r.saved.text();
  EXPECT_EQ(std::filesystem::path(r.file).parent_path(), std::filesystem::path(dir_) / "calisma") << r.file;
  EXPECT_TRUE(std::filesystem::is_regular_file(r.file));
}

// A build whose file could not be written says so once, and nothing opens.
TEST_F(ReportDialogTest, AFailedSaveIsSaidAndNothingOpens) {
  ReportDialog w(*p, frontend, listings::kFullListing, maker<listings::FullListing>(), target);
  ASSERT_NE(w.findChild<QProgressBar*>("PB"), nullptr);
  target.answer.saved = Status::error(Code::Io, "Dosyaya yazılamadı: No space left on device", "PUAN DOKUM.xlsx");
  run(w, [&] {
    QTest::mouseClick(w.findChild<QPushButton*>("BEXCEL"), Qt::LeftButton);
    w.close();
  });
  ASSERT_EQ(frontend.seen.size(), 1u);
  EXPECT_NE(frontend.seen[0].find("PUAN DOKUM.xlsx"), std::string::npos) << frontend.seen[0];
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace burs::qt
