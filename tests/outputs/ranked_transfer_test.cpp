#include "outputs/ranked_transfer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "outputs_fixture.h"
#include "support/recorder.h"

namespace burs::outputs {
namespace {

using ui::Event;

class RankedTransferTest : public burs::test::OutputsTest {
 protected:
  // Runs the transfer in a window of its own, as the frame opens it.
  void transfer() {
    auto window = ui.open_progress_window("DEGERLENDIRME", 0, 100, 3);
    window_ = static_cast<ui::RecordingWindow*>(window.get());
    RankedTransfer t(*p, *window, ui);
    t.opened();
    closed_ = window_->closed();
    zone1_ = window_->zone(1);
    progress_ = window_->progress();
    window_ = nullptr;
  }

  // The ranking file's records in record order.
  std::vector<RAP> ranking() {
    store::File<RAP> f(store::ranking_file_kind());
    f.set_name("SSONUC.tps");
    std::vector<RAP> out;
    EXPECT_TRUE(f.open());
    RAP r;
    Status s = f.set(store::kRecordOrder, r);
    while (s && (s = f.next(r))) out.push_back(r);
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  }

  ui::Recorder ui;
  ui::RecordingWindow* window_ = nullptr;
  bool closed_ = false;
  std::string zone1_;
  int progress_ = -1;
};

TEST_F(RankedTransferTest, WritesTheBestThousandDownFromTwoThousand) {
  // Totals 2001 (left out), 2000, then 1999 down; the 1000th and 1001st in
  // key order share a total.
  add(1, 2001);
  add(2, 2000);
  for (int i = 0; i < 998; ++i) add(100 + i, 1999 - i);
  add(5000, 500);  // 1000th
  add(5001, 500);  // 1001st: same total, not written
  add(5002, 3);
  transfer();
  const auto r = ranking();
  ASSERT_EQ(r.size(), 1000u);
  EXPECT_EQ(r.front().TOPLAM, 2000);
  EXPECT_EQ(r.front().OGRNO.view(), "00000000002");
  EXPECT_EQ(r[1].TOPLAM, 1999);
  EXPECT_EQ(r.back().OGRNO.view(), "00000005000");
  for (std::size_t i = 1; i < r.size(); ++i) ASSERT_GE(r[i - 1].TOPLAM, r[i].TOPLAM);
  EXPECT_EQ(zone1_, "1000");
  EXPECT_EQ(progress_, 40);  // 1000 = 16 x 60 + 40
  EXPECT_EQ(ui.zone_texts("DEGERLENDIRME", 3), std::vector<std::string>{"YENI DOSYA ACILIYOR"});
  EXPECT_TRUE(closed_);
  EXPECT_EQ(p->GLO.I, 0);
  EXPECT_FALSE(p->RAPOR.is_open());
  EXPECT_TRUE(ui.stops().empty());
}

TEST_F(RankedTransferTest, ReplacesAnEarlierFileWithTheShortForm) {
  for (int i = 0; i < 30; ++i) add(900 + i, 10);
  transfer();
  ASSERT_EQ(ranking().size(), 30u);
  // Twenty results now.
  p->SONUC.close();
  ASSERT_TRUE(p->local_results()->create());
  ASSERT_TRUE(p->local_results()->open());
  for (int i = 0; i < 19; ++i) add(10 + i, 100 + i);
  SON s;
  s.OGRNO = "7";  // a number not in the picture's form
  s.OGRADI = from_utf8("Abdurrahmanşerefetti");
  s.OGRSOY = from_utf8("Çağlayan");
  s.BIRADI = from_utf8("MÜHENDİSLİK FAKÜLTESİ   ");
  s.BOLADI = from_utf8("İNŞAAT");
  s.TOPLAM = 57;
  ASSERT_TRUE(p->SONUC.add(s));
  transfer();
  const auto r = ranking();
  ASSERT_EQ(r.size(), 20u);
  EXPECT_EQ(r.front().TOPLAM, 118);
  const RAP& last = r.back();
  EXPECT_EQ(last.OGRNO.view(), "00000000007");
  EXPECT_EQ(last.OGRAD.view(), from_utf8("Abdurrahmanşerefetti"));
  EXPECT_EQ(last.OGRSOYAD.value(), from_utf8("Çağlayan"));
  EXPECT_EQ(last.TOPLAM, 57);
  EXPECT_EQ(last.RPTKOD.value(), from_utf8("MÜHENDİSLİK FAKÜLTESİ İNŞAAT"));
  EXPECT_EQ(zone1_, "20");
}

TEST_F(RankedTransferTest, EmptyResultFileGivesAnEmptyRankingFile) {
  transfer();
  EXPECT_TRUE(ranking().empty());
  EXPECT_TRUE(closed_);
  EXPECT_TRUE(ui.stops().empty());
}

TEST_F(RankedTransferTest, RankingFileThatCannotBeCreatedIsReportedOnce) {
  add(1, 10);
  add(2, 20);
  {
    std::ofstream other("SSONUC.tps", std::ios::binary);
    other << "not a ranking file";
  }
  for (auto answer : {ui::StopAnswer::GoOn, ui::StopAnswer::End}) {
    ui.events.clear();
    ui.stop_answers = {answer};
    transfer();
    ASSERT_EQ(ui.stops().size(), 1u);
    EXPECT_NE(ui.stops()[0].find("SSONUC.tps"), std::string::npos) << ui.stops()[0];
    EXPECT_TRUE(closed_);
    EXPECT_TRUE(ui.zone_texts("DEGERLENDIRME", 1).empty());
    EXPECT_EQ(OutputsTest::read_file("SSONUC.tps"), "not a ranking file");
    EXPECT_EQ(p->end_requested, answer == ui::StopAnswer::End);
  }
}

// A transfer that cannot read the results, or that the user ends at a stop
// prompt, leaves the earlier ranking file as it was, and no other file.
TEST_F(RankedTransferTest, AFailedTransferLeavesTheEarlierRankingFile) {
  add(1, 10);
  add(2, 20);
  transfer();
  ASSERT_EQ(ranking().size(), 2u);
  const std::string earlier = OutputsTest::read_file("SSONUC.tps");
  for (int i = 3; i < 50; ++i) add(i, i);

  p->SONUC.close();  // the results cannot be read
  for (const ui::StopAnswer answer : {ui::StopAnswer::GoOn, ui::StopAnswer::End}) {
    ui.events.clear();
    ui.stop_answers = {answer};
    p->end_requested = false;
    transfer();
    EXPECT_EQ(ui.stops().size(), 1u);
    EXPECT_EQ(OutputsTest::read_file("SSONUC.tps"), earlier);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SSONUC.tps", "Sonuc.tps"}));
  }
}

// Killed at any moment, the transfer leaves either the earlier ranking file
// or the new one, whole.
TEST_F(RankedTransferTest, AKilledTransferLeavesTheEarlierOrTheNewFileWhole) {
  add(1, 10);
  transfer();
  ASSERT_EQ(ranking().size(), 1u);
  for (int i = 2; i <= 1200; ++i) add(i, i % 900);
  ASSERT_TRUE(p->local_results()->commit());
  p->SONUC.close();
  int completed = 0;
  for (int delay_us = 0; delay_us < 400000 && completed < 2; delay_us += 4000) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!p->local_results()->open_for_reading()) ::_exit(2);
      transfer();
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      ++completed;
    }
    const auto n = ranking().size();
    ASSERT_TRUE(n == 1u || n == 1000u) << n << " records after a kill at " << delay_us << " us";
  }
  EXPECT_GT(completed, 0);
}

}  // namespace
}  // namespace burs::outputs
