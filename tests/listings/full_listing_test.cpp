#include "listings/full_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/calendar.h"
#include "records/cp1254.h"
#include "support/automation_recorder.h"
#include "support/hooked_window.h"
#include "support/recorder.h"
#include "support/result_file.h"

namespace burs::listings {
namespace {

using test::HookedWindow;

using sheets::Assignment;
using sheets::ValueKind;

constexpr std::string_view kSheet = "Application.Worksheets(1).";

Assignment whole(std::string_view path, std::int64_t v) {
  return {std::string(path), ValueKind::Whole, std::to_string(v)};
}
Assignment text(std::string_view path, std::string_view v) {
  return {std::string(path), ValueKind::Text, std::string(v)};
}
Assignment range(std::string_view rect, std::string_view property, std::int64_t v) {
  return whole(std::string(kSheet) + "Range(\"" + std::string(rect) + "\")." + std::string(property), v);
}
std::string cell(std::int64_t r, std::int64_t c) {
  return std::string(kSheet) + "Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Value";
}

// Assignments before the captions, the four ranges after them, the finish.
constexpr std::size_t kHead = 25;
constexpr std::size_t kColumns = 120;
constexpr std::size_t kRanges = 4;
constexpr std::size_t kFinish = 8;

// Every build into the one recorder of the test.
struct OneSheet : BuildTarget {
  explicit OneSheet(sheets::AutomationRecorder& s) : sheet(s) {}
  sheets::Automation& begin() override { return sheet; }
  BuildResult finish(std::string_view) override { return {}; }
  sheets::AutomationRecorder& sheet;
};

class FullListingTest : public test::ResultFileTest {
 protected:
  // Stores a result with the given codes; texts are UTF-8.
  SON& add_result(std::int64_t number, std::int32_t total) {
    results_.push_back(test::result_record(number, "Ali", "Kaya", total, "FEN FAKÜLTESİ", "MATEMATİK"));
    return results_.back();
  }
  void store() {
    for (const SON& r : results_) ASSERT_TRUE(p.SONUC.add(r));
  }
  // Opens the window: the load runs.
  FullListing& open() {
    store();
    listing = std::make_unique<FullListing>(p, hooked, ui, target);
    listing->opened();
    return *listing;
  }
  // The data cells of one build, row by row (rows 4 on).
  std::vector<std::vector<Assignment>> data_rows(std::size_t rows) const {
    std::vector<std::vector<Assignment>> out;
    const std::size_t first = kHead + kColumns + kRanges;
    EXPECT_EQ(sheet.log.size(), first + rows * kColumns + kFinish);
    for (std::size_t r = 0; r < rows && first + (r + 1) * kColumns <= sheet.log.size(); ++r)
      out.emplace_back(sheet.log.begin() + first + r * kColumns, sheet.log.begin() + first + (r + 1) * kColumns);
    return out;
  }

  std::vector<SON> results_;
  ui::Recorder ui;
  std::unique_ptr<ui::Window> window = ui.open_progress_window(std::string(kFullListingCaption), 0, 100, 1);
  ui::RecordingWindow& rec = static_cast<ui::RecordingWindow&>(*window);
  HookedWindow hooked{*window};
  sheets::AutomationRecorder sheet;
  OneSheet target{sheet};
  std::unique_ptr<FullListing> listing;
};

// The whole build of an empty listing: the titles, the captions, ranges that
// end on the caption row, the finish.
TEST_F(FullListingTest, EmptyListingBuildsTheHeadingWithRangesEndingAboveTheirStart) {
  FullListing& l = open();
  EXPECT_EQ(l.count(), 0);
  EXPECT_EQ(p.GLO.I, 0);
  l.excel();
  const auto& log = sheet.log;
  ASSERT_EQ(log.size(), kHead + kColumns + kRanges + kFinish);
  const std::string t1 = "T.C. BELVADİ ÜNİVERSİTESİ";
  const std::string t2 = "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI";
  const std::vector<Assignment> head = {
      text("create", "Excel.Sheet.5"),
      whole("report_errors", 1),
      whole("Application.Visible", 1),
      text("Application.Windows(1).Caption", t2),
      range("A1:E1", "MergeCells", 1),
      range("A2:E2", "MergeCells", 1),
      range("A1", "ColumnWidth", 5),
      range("B1", "ColumnWidth", 11),
      range("C1", "ColumnWidth", 12),
      range("d1", "ColumnWidth", 29),
      range("E1", "ColumnWidth", 5),
      range("g1", "ColumnWidth", 10),
      range("l1", "ColumnWidth", 50),
      range("p1", "ColumnWidth", 11),
      range("s1:t1", "ColumnWidth", 11),
      range("u1", "ColumnWidth", 18),
      text(cell(1, 1), t1),
      text(cell(2, 1), t2),
      range("A1", "HorizontalAlignment", 3),
      range("A2", "HorizontalAlignment", 3),
      range("3:3", "RowHeight", 25),
      range("3:3", "HorizontalAlignment", 2),
      range("3:3", "VerticalAlignment", 2),
      range("3:3", "WrapText", 1),
      text(std::string(kSheet) + "PageSetup().PrintTitleRows", "$1:$3"),
  };
  ASSERT_EQ(head.size(), kHead);
  EXPECT_EQ(std::vector<Assignment>(log.begin(), log.begin() + kHead), head);
  for (std::size_t c = 0; c < kColumns; ++c) {
    EXPECT_EQ(log[kHead + c].path, cell(3, static_cast<std::int64_t>(c) + 1));
    EXPECT_EQ(log[kHead + c].kind, ValueKind::Text);
  }
  Assignment font = text(std::string(kSheet) + "Range(\"A1:E3\").Font.Name", "Tahoma");
  const std::vector<Assignment> tail = {
      range("B6:E3", "HorizontalAlignment", 1),
      font,
      range("A1:E3", "Font.Size", 10),
      range("A4:E3", "Borders().LineStyle", 1),
      whole("Application.Windows(1).DisplayGridlines", 1),
      whole(std::string(kSheet) + "PageSetup().TopMargin", 0),
      whole(std::string(kSheet) + "PageSetup().BottomMargin", 0),
      whole(std::string(kSheet) + "PageSetup().LeftMargin", 0),
      whole(std::string(kSheet) + "PageSetup().RightMargin", 0),
      whole(std::string(kSheet) + "PageSetup().CenterHorizontally", 1),
      whole(std::string(kSheet) + "PageSetup().CenterVertically", 1),
      text("Application.Windows(1).WindowState", "-4137"),  // a text, not a number
  };
  EXPECT_EQ(std::vector<Assignment>(log.end() - kRanges - kFinish, log.end()), tail);
}

TEST_F(FullListingTest, CaptionsOfTheColumns) {
  open().excel();
  ASSERT_GE(sheet.log.size(), kHead + kColumns);
  std::vector<std::string> captions;
  for (std::size_t c = 0; c < kColumns; ++c) captions.push_back(sheet.log[kHead + c].value);
  struct Case {
    int column;
    const char* caption;
  } cases[] = {
      {1, "Sıra No"},
      {2, "TC Kimlik No"},
      {3, "Ogr No"},
      {4, "Adı Soyadı"},
      {5, "Baba Adı"},
      {10, "Bedensel Engel Neden"},
      {11, "Sürekli Hastalık ve Nedeni"},
      {12, "Birimi/Bölümü"},
      {13, "Memleket Adresi"},
      {14, "Yerleşim Yeri"},
      {17, "Kaldığı Yer"},
      {20, "Cep Telefonu"},
      {21, "Anne Baba Durumu"},
      {30, "Ev Kira mı?"},
      {35, "A.R.Bakmakla Yükümlü Kişi"},
      {36, "1.Kardeş Adı"},
      {40, "1. Kardeş Medeni Durumu"},
      {45, "2.Kardeş Medeni Durumu"},
      {51, "4.Kardeş Adı"},
      {75, "8.Kardeş Medeni Durumu"},
      {76, "Gelir"},
      {83, "Faiz Geliri"},
      {84, "Ailenin Diğer Geliri"},
      {93, "Para Çalışarak Biriktirdim"},
      {98, "İşi"},
      {107, "Çalışma Deneyimi"},
      {110, "Çarşamba"},
      {113, "CGün11"},
      {117, "CGün55"},
      {118, "Kabul"},
      {119, "Bastar"},
      {120, "Puanı"},
  };
  for (const Case& c : cases) EXPECT_EQ(captions[static_cast<std::size_t>(c.column - 1)], c.caption) << c.column;
}

// Totals 95, 80, 80 (the two 80s in the order they were stored) and a 2001
// that is left out.
TEST_F(FullListingTest, ThreeResultsBestFirstWithRangesEndingInRowSix) {
  add_result(30, 80);
  add_result(10, 2001);
  add_result(20, 95);
  add_result(5, 80);
  FullListing& l = open();
  EXPECT_EQ(l.count(), 3);
  l.excel();
  const auto& log = sheet.log;
  const std::size_t ranges = kHead + kColumns;
  ASSERT_GT(log.size(), ranges + kRanges);
  EXPECT_EQ(log[ranges], range("B6:E6", "HorizontalAlignment", 1));
  EXPECT_EQ(log[ranges + 1].path, std::string(kSheet) + "Range(\"A1:E6\").Font.Name");
  EXPECT_EQ(log[ranges + 2], range("A1:E6", "Font.Size", 10));
  EXPECT_EQ(log[ranges + 3], range("A4:E6", "Borders().LineStyle", 1));
  const auto rows = data_rows(3);
  ASSERT_EQ(rows.size(), 3u);
  const char* numbers[] = {"00000000020", "00000000030", "00000000005"};
  const char* totals[] = {"95", "80", "80"};
  for (std::size_t r = 0; r < 3; ++r) {
    const std::int64_t row = static_cast<std::int64_t>(r) + 4;
    for (std::size_t c = 0; c < kColumns; ++c) ASSERT_EQ(rows[r][c].path, cell(row, static_cast<std::int64_t>(c) + 1));
    EXPECT_EQ(rows[r][0], whole(cell(row, 1), static_cast<std::int64_t>(r) + 1));
    EXPECT_EQ(rows[r][2], text(cell(row, 3), numbers[r]));
    EXPECT_EQ(rows[r][119], (Assignment{cell(row, 120), ValueKind::Whole, totals[r]}));
  }
}

// Every kind of content in one row: the decoded texts, the joined columns,
// texts with their trailing spaces, the NUL-terminated name, the date.
TEST_F(FullListingTest, ContentsOfADataRow) {
  SON& r = add_result(7, 150);
  r.OGRADI = from_utf8("Ayşe");
  r.OGRSOY = from_utf8("Yılmaz");
  r.TCKIMLIKNO = "12345678901";
  r.ANNEDUR = "1";
  r.BABADUR = "2";
  r.ANNEBABA = "02";
  r.AYERLESIM = "1";
  r.KALYER = "6";
  r.GELIR = "10";
  r.DENE = "E";
  r.DENENED = from_utf8("Astım");
  r.K4AD = from_utf8("Gül");
  r.K5AD = "Can";
  r.BASTAR = day_number(2004, 3, 5);
  SON& blank = add_result(8, 100);  // codes with no text, no date
  blank.GELIR = "1 ";
  FullListing& l = open();
  l.excel();
  const auto rows = data_rows(2);
  ASSERT_EQ(rows.size(), 2u);
  auto value = [&](std::size_t row, int column) { return rows[row][static_cast<std::size_t>(column - 1)].value; };
  auto padded = [](std::string_view utf8, std::size_t bytes) {
    return std::string(utf8) + std::string(bytes - from_utf8(utf8).size(), ' ');
  };
  EXPECT_EQ(value(0, 2), padded("12345678901", 15));                                   // B
  EXPECT_EQ(value(0, 4), "Ayşe Yılmaz");                                               // D: 11 characters
  EXPECT_EQ(value(0, 5), std::string(20, ' '));                                        // E: blank, all 20
  EXPECT_EQ(value(0, 11), "E " + padded("Astım", 50));                                 // K
  EXPECT_EQ(value(0, 12), "FEN FAKÜLTESİ MATEMATİK");                                  // L
  EXPECT_EQ(value(0, 14), padded("İl", 5));                                            // N
  EXPECT_EQ(value(0, 17), padded("Aile Yanı", 20));                                    // Q
  EXPECT_EQ(value(0, 21), padded("Anne Sağ Baba Ölü Anne ve baba ayrı yaşıyor", 60));  // U
  EXPECT_EQ(value(0, 26), "03");                                                       // Z: passed through
  EXPECT_EQ(value(0, 51), "Gül");                                                      // AY: NUL-terminated
  EXPECT_EQ(value(0, 56), padded("Can", 21));                                          // BD
  EXPECT_EQ(value(0, 76), padded("1051 ve üzeri", 15));                                // BX
  EXPECT_EQ(value(0, 119), "05/03/2004");                                              // DO
  EXPECT_EQ(value(1, 119), "");                                                        // DO: no date
  EXPECT_EQ(rows[1][118].kind, ValueKind::Text);
  EXPECT_EQ(value(1, 76), padded("1", 15));  // no entry for "1 ": as stored
  EXPECT_EQ(value(1, 11), std::string(52, ' '));
  for (std::size_t c = 1; c + 1 < kColumns; ++c) EXPECT_EQ(rows[0][c].kind, ValueKind::Text) << c + 1;
}

TEST_F(FullListingTest, SixtyOneResultsLeaveTheBarAtOne) {
  for (int i = 0; i < 61; ++i) add_result(100 + i, 500 - i);
  FullListing& l = open();
  EXPECT_EQ(l.count(), 61);
  EXPECT_EQ(rec.progress(), 1);
  EXPECT_EQ(rec.zone(1), "61");
  EXPECT_EQ(ui.progress_values(kFullListingCaption).back(), 1);
  l.excel();
  EXPECT_EQ(sheet.log[kHead + kColumns + 3], range("A4:E64", "Borders().LineStyle", 1));
  EXPECT_EQ(sheet.log[sheet.log.size() - kFinish - 1].path, cell(64, 120));
}

// Rows enough to be held partly in the scratch file and partly in memory
// come back whole and in order, at every press.
TEST_F(FullListingTest, ManyRowsComeBackWholeAndInOrderAtEveryPress) {
  constexpr int kRows = 300;
  for (int i = 0; i < kRows; ++i) {
    SON& r = add_result(1000 + i, 1900 - i);
    r.OGRSOY = from_utf8("Soyadı" + std::to_string(i));
  }
  FullListing& l = open();
  EXPECT_EQ(l.row_count(), kRows);
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    sheet.log.clear();
    l.excel();
    const auto rows = data_rows(kRows);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
      const auto& row = rows[static_cast<std::size_t>(i)];
      ASSERT_EQ(row[0], whole(cell(i + 4, 1), i + 1));
      ASSERT_EQ(row[2].value, test::number_text(1000 + i));
      ASSERT_EQ(row[3].value, "Ali Soyadı" + std::to_string(i));
      ASSERT_EQ(row[119].value, std::to_string(1900 - i));
    }
  }
}

TEST_F(FullListingTest, TwoPressesGiveTwoIdenticalSequences) {
  add_result(1, 90);
  add_result(2, 70);
  FullListing& l = open();
  l.excel();
  const std::vector<Assignment> first = sheet.log;
  l.excel();
  ASSERT_EQ(sheet.log.size(), 2 * first.size());
  EXPECT_EQ(std::vector<Assignment>(sheet.log.begin() + static_cast<std::ptrdiff_t>(first.size()), sheet.log.end()),
            first);
  EXPECT_EQ(first.front(), text("create", "Excel.Sheet.5"));
}

TEST_F(FullListingTest, ClosingResetsTheCounterAndReleasesTheRows) {
  add_result(1, 90);
  FullListing& l = open();
  EXPECT_EQ(p.GLO.I, 1);
  l.exit();
  EXPECT_TRUE(rec.closed());
  EXPECT_EQ(p.GLO.I, 0);
  EXPECT_EQ(l.row_count(), 0);
}

// The result file fails after two records: the stop prompt shows the error,
// the load ends whatever the answer, the two rows read stay listed.
TEST_F(FullListingTest, ReadErrorGoesToTheStopPrompt) {
  for (const ui::StopAnswer answer : {ui::StopAnswer::GoOn, ui::StopAnswer::End}) {
    const std::string name = answer == ui::StopAnswer::GoOn ? "GoOn.tps" : "End.tps";
    SCOPED_TRACE(name);
    p.SONUC.close();
    p.SONUC.set_name(name);
    ASSERT_TRUE(p.SONUC.create());
    ASSERT_TRUE(p.SONUC.open());
    results_.clear();
    for (int i = 0; i < 5; ++i) add_result(10 + i, 100 - i);
    ui.events.clear();
    ui.stop_answers = {answer};
    sheet.log.clear();
    hooked.on_redraw = [this] {
      if (p.GLO.I == 2) p.SONUC.close();
    };
    FullListing& l = open();
    hooked.on_redraw = nullptr;
    ASSERT_EQ(ui.stops().size(), 1u);
    EXPECT_NE(ui.stops()[0].find(name), std::string::npos) << ui.stops()[0];
    EXPECT_EQ(p.end_requested, answer == ui::StopAnswer::End);
    EXPECT_EQ(l.closed(), answer == ui::StopAnswer::End);
    if (l.closed()) continue;
    EXPECT_EQ(l.count(), 2);
    l.excel();
    EXPECT_EQ(data_rows(2).size(), 2u);
  }
}

// A stop signal part-way (the program told to end as it redraws): the load
// ends there, says nothing of the read, which did not fail, and the window
// closes.
TEST_F(FullListingTest, AStopSignalEndsTheLoadWithoutAStopPrompt) {
  for (int i = 0; i < 5; ++i) add_result(10 + i, 100 - i);
  hooked.on_redraw = [this] {
    if (p.GLO.I == 2) p.end_requested = true;
  };
  FullListing& l = open();
  hooked.on_redraw = nullptr;
  EXPECT_TRUE(ui.stops().empty());
  EXPECT_TRUE(l.read_status()) << l.read_status().text();
  EXPECT_TRUE(l.closed());
}

}  // namespace
}  // namespace burs::listings
