#include "gui/report_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "gui/qt_frontend.h"
#include "listings/full_listing.h"
#include "listings/general_listing.h"
#include "listings/recording_target.h"
#include "outputs/outputs_fixture.h"

namespace burs::qt {
namespace {

class ReportDialogTest : public burs::testing::OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    frontend.scripted = true;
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

// Through the real window: it loads on opening, every Excel press builds one
// workbook and names it in OLEX, the exit button closes the window.
TEST_F(ReportDialogTest, TwoPressesBuildTwoWorkbooksThenExitCloses) {
  ReportDialog w(*p, frontend, listings::kGeneralListing, maker<listings::GeneralListing>(), target);
  w.open_file = [&](const std::string& f) { opened.push_back(f); };
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("PUANA GÖRE GENEL DÖKÜM"));
  EXPECT_EQ(w.findChild<QProgressBar*>("PB"), nullptr) << "the general listing has no progress bar";
  int files = 0;
  run(w, [&] {
    EXPECT_EQ(w.findChild<QLabel*>("zone1")->text(), "3");
    for (const char* name : {"GENEL DOKUM 1.xlsx", "GENEL DOKUM 2.xlsx"}) {
      target.answer.file = dir_ + "/" + name;
      QTest::mouseClick(w.findChild<QPushButton*>("BEXCEL"), Qt::LeftButton);
      ++files;
      EXPECT_NE(w.findChild<QLabel*>("OLEX")->text().indexOf(name), -1)
          << w.findChild<QLabel*>("OLEX")->text().toStdString();
    }
    QTest::mouseClick(w.findChild<QPushButton*>("EXITREPORT"), Qt::LeftButton);
  });
  EXPECT_EQ(files, 2);
  ASSERT_EQ(target.builds.size(), 2u);
  EXPECT_EQ(target.builds[0].log, target.builds[1].log);
  EXPECT_EQ(target.finished, (std::vector<std::string>{"GENEL DOKUM", "GENEL DOKUM"}));
  EXPECT_EQ(opened, (std::vector<std::string>{dir_ + "/GENEL DOKUM 1.xlsx", dir_ + "/GENEL DOKUM 2.xlsx"}));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(p->SONUCQUE.count(), 0u) << "the close empties the list";
  EXPECT_TRUE(frontend.seen.empty());
}

// A build whose file could not be written says so once, and nothing opens.
TEST_F(ReportDialogTest, AFailedSaveIsSaidAndNothingOpens) {
  ReportDialog w(*p, frontend, listings::kFullListing, maker<listings::FullListing>(), target);
  w.open_file = [&](const std::string& f) { opened.push_back(f); };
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
