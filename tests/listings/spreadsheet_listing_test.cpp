#include "listings/spreadsheet_listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "listings/build_target.h"
#include "listings/general_listing.h"
#include "support/recorder.h"
#include "support/recording_target.h"
#include "support/result_file.h"

namespace burs::listings {
namespace {

class SpreadsheetListingTest : public burs::test::ResultFileTest {
 protected:
  std::unique_ptr<GeneralListing> open(BuildTarget& t) {
    auto l = std::make_unique<GeneralListing>(p, *window, ui, t);
    l->opened();
    return l;
  }
  std::vector<std::string> olex() const {
    std::vector<std::string> out;
    for (const ui::Event& e : ui.of(ui::Event::Type::Field)) {
      if (e.name == kWorkbookControl) out.push_back(e.text);
    }
    return out;
  }

  ui::Recorder ui;
  std::unique_ptr<ui::Window> window = ui.open_progress_window(kGeneralListing.caption, 0, 100, 3);
  RecordingTarget target;
};

// Each build's outcome is said once, in the build that had it: the count of
// refused assignments with the first path, a file that could not be written
// with its name and the error. OLEX names the last file written.
TEST_F(SpreadsheetListingTest, EachBuildReportsItsOwnOutcome) {
  add(1, "Can", "B", 70);
  auto l = open(target);
  struct Press {
    BuildResult answer;
    std::vector<std::string> messages;
    std::string last_file;
  };
  const std::vector<Press> presses = {
      {{0, "", Status::ok(), "/d/GENEL DOKUM 1.xlsx"}, {}, "/d/GENEL DOKUM 1.xlsx"},
      {{3, "Application.Worksheets(1).Range(\"A0\").WrapText", Status::ok(), "/d/GENEL DOKUM 2.xlsx"},
       {"TABLO HATASI...: 3 özellik atanamadı; ilki: Application.Worksheets(1).Range(\"A0\").WrapText"},
       "/d/GENEL DOKUM 2.xlsx"},
      {{1, "X", Status::error(Code::Io, "Aygıtta yer kalmadı", "/d/GENEL DOKUM 3.xlsx"), ""},
       {"TABLO HATASI...: 1 özellik atanamadı; ilki: X",
        "TABLO DOSYASI YAZILAMADI...: Aygıtta yer kalmadı : /d/GENEL DOKUM 3.xlsx"},
       "/d/GENEL DOKUM 2.xlsx"},
      {{0, "", Status::ok(), "/d/GENEL DOKUM 4.xlsx"}, {}, "/d/GENEL DOKUM 4.xlsx"},
  };
  for (std::size_t i = 0; i < presses.size(); ++i) {
    SCOPED_TRACE(i);
    ui.events.clear();
    target.answer = presses[i].answer;
    l->excel();
    EXPECT_EQ(ui.messages(), presses[i].messages);
    EXPECT_EQ(l->last_file(), presses[i].last_file);
    EXPECT_EQ(l->builds(), static_cast<int>(i) + 1);
  }
  EXPECT_EQ(target.builds.size(), 4u);
  EXPECT_EQ(target.finished, std::vector<std::string>(4, "GENEL DOKUM"));
  EXPECT_EQ(static_cast<ui::RecordingWindow&>(*window).field(kWorkbookControl), "/d/GENEL DOKUM 4.xlsx");
}

// A build that cannot go on (a scratch file of its rows that cannot be read
// back) ends before anything is written: the failure is said, no file is
// finished, and the link keeps naming the last file written.
TEST_F(SpreadsheetListingTest, ABuildThatCannotGoOnWritesNothingAndSaysWhy) {
  add(1, "Can", "B", 70);
  struct Failing : sheets::AutomationRecorder {
    void set(std::string_view, const sheets::Value&) override {
      throw std::runtime_error("Geçici satır dosyası okunamadı");
    }
  };
  struct FailingTarget : BuildTarget {
    Failing book;
    int finished = 0;
    sheets::Automation& begin() override { return book; }
    BuildResult finish(std::string_view) override {
      ++finished;
      return {};
    }
  } failing;
  auto l = open(failing);
  l->excel();
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"TABLO DOSYASI YAZILAMADI...: Geçici satır dosyası okunamadı"});
  EXPECT_EQ(failing.finished, 0);
  EXPECT_EQ(l->last_file(), "");
  EXPECT_FALSE(l->last_build().saved);
}

TEST_F(SpreadsheetListingTest, WithoutAWriterEveryBuildSaysSo) {
  NoWriterTarget none;
  auto l = open(none);
  l->excel();
  l->excel();
  EXPECT_EQ(ui.messages(), std::vector<std::string>(2, "TABLO DOSYASI YAZILAMADI...: Tablo yazıcısı yok"));
  EXPECT_TRUE(olex().empty());
  EXPECT_EQ(l->last_file(), "");
}

}  // namespace
}  // namespace burs::listings
