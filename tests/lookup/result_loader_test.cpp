#include "lookup/result_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/result_sort.h"
#include "support/recorder.h"
#include "support/result_file.h"

namespace burs::lookup {
namespace {

using burs::test::number_text;

constexpr const char* kCaption = "QUEUE DOLDURMA EKRANI";

class ResultLoaderTest : public burs::test::ResultFileTest {
 protected:
  ui::Recorder ui;
};

TEST_F(ResultLoaderTest, FormsOneEntryPerResultInNumberOrder) {
  add(3, "Abdurrahmanşerefet", "YILDIRIM", 7, "FEN FAKÜLTESİ   ", "FİZİK");
  add(1, "Ayşe", "Çelik", 123, "", "TARİH");
  add(2, "Can", "Öztürk", 0, "MÜHENDİSLİK FAKÜLTESİ", "BİLGİSAYAR MÜHENDİSLİĞİ");
  // A stale list from an earlier load is replaced.
  p.SONUCQUE.buf.OGRNO.set_number(99);
  p.SONUCQUE.append();
  p.GLO.I = 17;

  ASSERT_TRUE(load_result_queue(p, ui));

  struct Want {
    const char* number;
    const char* first;  // as held: cut at 15
    const char* surname;
    const char* score;
    const char* unit;
  };
  const std::vector<Want> want = {
      {"00000000001", "Ayşe", "Çelik", "0123", " TARİH"},
      {"00000000002", "Can", "Öztürk", "0000", "MÜHENDİSLİK FAKÜLTESİ BİLGİSAYAR MÜHENDİSLİĞİ"},
      {"00000000003", "Abdurrahmanşere", "YILDIRIM", "0007", "FEN FAKÜLTESİ FİZİK"},
  };
  ASSERT_EQ(p.SONUCQUE.count(), want.size());
  EXPECT_EQ(p.GLO.I, 3);
  for (std::size_t i = 0; i < want.size(); ++i) {
    const SONUCQUE_ENTRY& e = p.SONUCQUE[i];
    SCOPED_TRACE(want[i].number);
    EXPECT_EQ(std::string(e.OGRNO.view()), want[i].number);
    EXPECT_EQ(to_utf8(e.OGRADI.value()), want[i].first);
    EXPECT_EQ(to_utf8(e.OGRSOY.value()), want[i].surname);
    EXPECT_EQ(std::string(e.TOPLAM.view()), want[i].score);
    // The unit text is filled with spaces to its 81 characters.
    EXPECT_EQ(to_utf8(e.RPTKOD.value()), want[i].unit);
    EXPECT_EQ(e.RPTKOD.view().size(), 81u);
  }
  EXPECT_TRUE(ui.stops().empty());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ResultLoaderTest, WindowOpensCyclesItsBarAndClosesItself) {
  for (int n = 1; n <= 150; ++n) add(n, "Ad", "Soyad", n % 90);
  ASSERT_TRUE(load_result_queue(p, ui));
  EXPECT_EQ(p.GLO.I, 150);
  EXPECT_EQ(p.SONUCQUE.count(), 150u);

  ASSERT_FALSE(ui.events.empty());
  EXPECT_EQ(ui.events.front().type, ui::Event::Type::OpenWindow);
  EXPECT_EQ(ui.events.front().window, kCaption);
  EXPECT_EQ(ui.events.back().type, ui::Event::Type::Close);
  EXPECT_EQ(ui.events.back().window, kCaption);

  // 0 at the start, then one step per result, back to 0 at the 60th and 120th.
  const std::vector<int> values = ui.progress_values(kCaption);
  ASSERT_EQ(values.size(), 151u);
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], static_cast<int>(i % 60)) << i;
  EXPECT_EQ(values.back(), 30);
}

TEST_F(ResultLoaderTest, EmptyFileGivesEmptyList) {
  p.GLO.I = 5;
  ASSERT_TRUE(load_result_queue(p, ui));
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(p.GLO.I, 0);
  EXPECT_EQ(ui.of(ui::Event::Type::Close).size(), 1u);
}

TEST_F(ResultLoaderTest, ClosedFileEndsTheLoadSilently) {
  add(1, "Ayşe", "Çelik", 10);
  p.SONUC.close();
  ASSERT_TRUE(load_result_queue(p, ui));
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(p.GLO.I, 0);
  EXPECT_TRUE(ui.stops().empty());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(ui.of(ui::Event::Type::Close).size(), 1u);
}

TEST(FormQueueEntry, ScoresThatDoNotFitFourDigitsTakeTheNearestThatDoes) {
  struct Case {
    std::int32_t total;
    const char* score;
  };
  for (const Case c : {Case{57, "0057"}, Case{9999, "9999"}, Case{12345, "9999"}, Case{-3, "0000"}}) {
    SON son;
    son.TOPLAM = c.total;
    SONUCQUE_ENTRY e;
    form_queue_entry(son, e);
    EXPECT_EQ(std::string(e.TOPLAM.view()), c.score) << c.total;
  }
}

// The walk down a key hands on the entries the loaded list holds, in the
// order its sort gives: by score the results of one score (as the list holds
// it: totals past 9999 and below 0 among them) in number order, whatever the
// order they were added in; by number the key's order.
TEST_F(ResultLoaderTest, WalkGivesTheSortedListsEntriesAndOrder) {
  const std::vector<std::int32_t> totals = {95, 120, 95, 7, 12345, 9999, 10000, -3, 0, 95, 7, 2000, -40, 120};
  for (int i = 0; i < 140; ++i) {
    const int number = (i * 37) % 141 + 1;  // added out of number order
    add(number, "Ayşe", i % 2 ? "Çelik" : "Işık", totals[static_cast<std::size_t>(i) % totals.size()], "FEN FAKÜLTESİ",
        "FİZİK");
  }
  const auto line = [](const SONUCQUE_ENTRY& e) {
    return std::string(e.OGRNO.view()) + '|' + std::string(e.OGRADI.view()) + '|' + std::string(e.OGRSOY.view()) + '|' +
           std::string(e.TOPLAM.view()) + '|' + std::string(e.RPTKOD.view());
  };
  for (const SortColumn column : {SortColumn::Number, SortColumn::Score}) {
    SCOPED_TRACE(static_cast<int>(column));
    ASSERT_TRUE(has_key_order(column));
    ASSERT_TRUE(load_result_queue(p, ui));
    sort_result_queue(p.SONUCQUE, column);
    std::vector<std::string> sorted;
    for (const SONUCQUE_ENTRY& e : p.SONUCQUE.items()) sorted.push_back(line(e));
    p.SONUCQUE.clear();

    std::vector<std::string> walked;
    Status read = Status::error(Code::Io, "not set");
    ASSERT_TRUE(walk_results_in_order(
        p, ui, column, [&](const SONUCQUE_ENTRY& e) { walked.push_back(line(e)); }, &read));
    EXPECT_TRUE(read) << read.text();
    EXPECT_EQ(p.GLO.I, 140);
    EXPECT_EQ(p.SONUCQUE.count(), 0u);  // no list is held
    EXPECT_EQ(walked, sorted);
  }
  for (const SortColumn column : {SortColumn::FirstName, SortColumn::Surname, SortColumn::Unit})
    EXPECT_FALSE(has_key_order(column));
  EXPECT_TRUE(ui.messages().empty());
}

TEST(FormQueueEntry, NumberIsReformattedToElevenDigits) {
  SON son;
  son.OGRNO = "4711";  // a number not in the picture's form
  SONUCQUE_ENTRY e;
  form_queue_entry(son, e);
  EXPECT_EQ(std::string(e.OGRNO.view()), number_text(4711));
}

}  // namespace
}  // namespace burs::lookup
