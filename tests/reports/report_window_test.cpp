#include "reports/report_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_applicants.h"
#include "support/recorder.h"

namespace burs::reports {
namespace {

// A listing that loads `records` records and logs its steps.
class Listing : public ReportWindow {
 public:
  Listing(Program& p, ui::Window& w, int records, bool close_after_load = false)
      : ReportWindow(p, w), records_(records), close_after_load_(close_after_load) {}
  std::vector<std::string> log;

 protected:
  void load() override {
    log.push_back("load GLO:I=" + std::to_string(p_.GLO.I));
    for (int i = 0; i < records_; ++i) {
      ++p_.GLO.I;
      progress_step();
    }
    if (close_after_load_) post_close();
  }
  void build() override { log.push_back("build"); }
  void clean_up() override { log.push_back("clean_up GLO:I=" + std::to_string(p_.GLO.I)); }

 private:
  int records_;
  bool close_after_load_;
};

class ReportWindowTest : public ::testing::Test {
 protected:
  Program p{std::make_unique<test::FakeApplicants>()};
  ui::Recorder ui;
  std::unique_ptr<ui::Window> window = ui.open_progress_window("RAPOR", 0, 100, 3);
  ui::RecordingWindow& rec = static_cast<ui::RecordingWindow&>(*window);
};

TEST_F(ReportWindowTest, ProgressCyclesAtSixtyAndZoneOneCounts) {
  p.GLO.I = 99;
  Listing l(p, *window, 150);
  l.opened();
  EXPECT_EQ(l.log, std::vector<std::string>{"load GLO:I=0"});
  EXPECT_EQ(rec.progress(), 30);  // back to 0 at the 60th and the 120th record
  EXPECT_EQ(rec.zone(1), "150");
  const auto values = ui.progress_values("RAPOR");
  ASSERT_EQ(values.size(), 151u);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[59], 59);
  EXPECT_EQ(values[60], 0);
  EXPECT_FALSE(rec.closed());
}

TEST_F(ReportWindowTest, ExcelBuildsEachTimeAndExitClosesOnce) {
  Listing l(p, *window, 3);
  l.opened();
  l.excel();
  l.excel();
  EXPECT_FALSE(rec.closed());
  l.exit();
  EXPECT_TRUE(rec.closed());
  EXPECT_EQ(p.GLO.I, 0);
  l.close_event();
  l.excel();
  EXPECT_EQ(l.log, (std::vector<std::string>{"load GLO:I=0", "build", "build", "clean_up GLO:I=0"}));
}

TEST_F(ReportWindowTest, CloseThatTheLoadPostsComesAfterTheLoad) {
  Listing l(p, *window, 2, true);
  l.opened();
  EXPECT_TRUE(l.closed());
  EXPECT_TRUE(rec.closed());
  EXPECT_EQ(l.log.back(), "clean_up GLO:I=0");
  EXPECT_EQ(ui.zone_texts("RAPOR", 1), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace burs::reports
