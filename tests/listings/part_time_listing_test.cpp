#include "listings/part_time_listing.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "listing_fixture.h"
#include "sheet_log.h"
#include "support/hooked_window.h"
#include "support/recorder.h"
#include "support/recording_target.h"

namespace burs::listings {
namespace {

using test::HookedWindow;

using namespace sheet_log;

const std::array<int, 5> kWidths = {4, 11, 28, 49, 5};
const std::array<std::string, 5> kCaptions = {"Sıra No", "Ogr No", "Adı Soyadı", "Birimi/Bölümü", "Puanı"};

struct Group {
  const char* unit;
  int count;
};

class PartTimeListingTest : public test::ListingTest<PartTimeListing, kPartTimeListing> {
 protected:
  // Stores a result that marked Wednesday only (days: Monday to Friday).
  void add_part_time(std::int64_t number, std::string_view first, std::string_view surname, std::int32_t total,
                     std::string_view unit, std::string_view department, const char* days = "  X  ") {
    SON r = test::result_record(number, first, surname, total, unit, department);
    r.CGUN1 = std::string_view(days, 1);
    r.CGUN2 = std::string_view(days + 1, 1);
    r.CGUN3 = std::string_view(days + 2, 1);
    r.CGUN4 = std::string_view(days + 3, 1);
    r.CGUN5 = std::string_view(days + 4, 1);
    ASSERT_TRUE(p.SONUC.add(r));
  }
  void add_groups(const std::vector<Group>& groups) {
    int serial = 0;
    for (const Group& g : groups) {
      for (int i = 0; i < g.count; ++i) {
        ++serial;
        add_part_time(serial, "Ad", "Soyad", 1000 - i, g.unit, "BÖLÜM");
      }
    }
  }
};

// Three results of two units: every assignment in order, column 1 the
// position on the page as a real number, the total as text.
TEST_F(PartTimeListingTest, BuildIsTheWholeSequenceInOrder) {
  add_part_time(7, "Ayşe  Nur", "Şahin", 95, "FEN", "KİMYA");
  add_part_time(8, "Can", "Öz", 120, "FEN", "KİMYA", "    X");
  add_part_time(9, "Ece", "Tan", 300, "TIP", "TIP", "X    ");
  open();
  std::vector<Assignment> want = opening(kWidths);
  want.push_back(whole(range("B1:E6", "HorizontalAlignment"), 1));
  append(want, heading(1, kCaptions));
  append(want, {
                   real(cell(4, 1), "1"),
                   text(cell(4, 2), "00000000008"),
                   text(cell(4, 3), "Can Öz"),
                   text(cell(4, 4), unit81("FEN KİMYA")),
                   text(cell(4, 5), "0120"),
                   real(cell(5, 1), "2"),
                   text(cell(5, 2), "00000000007"),
                   text(cell(5, 3), "Ayşe  Nur Şahin"),
                   text(cell(5, 4), unit81("FEN KİMYA")),
                   text(cell(5, 5), "0095"),
                   page_break(6),
               });
  append(want, heading(6, kCaptions));
  append(want, {
                   real(cell(9, 1), "1"),
                   text(cell(9, 2), "00000000009"),
                   text(cell(9, 3), "Ece Tan"),
                   text(cell(9, 4), unit81("TIP TIP")),
                   text(cell(9, 5), "0300"),
                   text(range("A1:E9", "Font.Name"), "Tahoma"),
                   whole(range("A1:E9", "Font.Size"), 10),
                   whole(range("A4:E9", "Borders().LineStyle"), 1),
               });
  append(want, finishing());
  EXPECT_EQ(build(), want);
  EXPECT_EQ(target.finished, std::vector<std::string>{"KISMI ZAMANLI DOKUM"});
}

TEST_F(PartTimeListingTest, PagesBlocksAndNumbering) {
  struct Case {
    const char* what;
    std::vector<Group> groups;
    Layout want;
  };
  const std::vector<Case> cases = {
      {"100 under one unit text: 61 on a page, numbered again from 1",
       {{"FEN", 100}},
       {"4-64 68-106", "65", "1 65", "1-61 1-39"}},
      {"three under one unit text, two under the next", {{"FEN", 3}, {"TIP", 2}}, {"4-6 10-11", "7", "1 7", "1-3 1-2"}},
      {"a page filled by the last entry: no break after it", {{"FEN", 61}}, {"4-64", "", "1", "1-61"}},
      {"the first page of a later block holds 61 as well",
       {{"FEN", 1}, {"TIP", 62}},
       {"4 8-68 72", "5 69", "1 5 69", "1 1-61 1"}},
      {"a block after a full page: one page break, never a page with a heading alone",
       {{"FEN", 61}, {"TIP", 1}},
       {"4-64 68", "65", "1 65", "1-61 1"}},
      {"no results: the heading alone", {}, {"", "", "1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.SONUC.close();
    ASSERT_TRUE(p.local_results()->create());
    ASSERT_TRUE(p.local_results()->open());
    add_groups(c.groups);
    open();
    EXPECT_EQ(layout_of(build()), c.want);
  }
}

// Only results with a weekday answer that is not a space are taken; the
// others move neither GLO:I nor the bar.
// 120 part-time results of five unit texts that differ only in case,
// stored interleaved, several of one total in each text: one block per
// exact text, in the unit key's order, 4 page breaks, each block by total,
// then number.
TEST_F(PartTimeListingTest, UnitTextsThatDifferOnlyInCaseGiveOneBlockEach) {
  for (int i = 0; i < 120; ++i) {
    const auto& [unit, department] = kCaseVariants[static_cast<std::size_t>(i * 3 % 5)];
    add_part_time(200 - i, "Ad", "Soyad", 900 - i / 10, unit, department);
  }
  open();
  const auto& log = build();
  EXPECT_EQ(layout_of(log).breaks, "28 55 82 109");
  const std::vector<Block> blocks = blocks_of(data_rows(log, 5, 4));
  ASSERT_EQ(blocks.size(), kCaseVariants.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    SCOPED_TRACE(blocks[b].unit);
    EXPECT_EQ(blocks[b].unit, std::string(kCaseVariants[b].first) + " " + kCaseVariants[b].second);
    EXPECT_EQ(blocks[b].rows.size(), 24u);
    EXPECT_TRUE(by_total_then_number(blocks[b].rows));
  }
}

TEST_F(PartTimeListingTest, OnlyPartTimeResultsAreTaken) {
  add(1, "Hiç", "Yok", 500);  // all five answers blank
  add_part_time(2, "Cuma", "Var", 400, "FEN", "FİZİK", "    1");
  add_part_time(3, "Pazartesi", "Var", 300, "FEN", "FİZİK", "E    ");
  add_part_time(4, "Yine", "Yok", 200, "FEN", "FİZİK", "     ");
  add_part_time(5, "Boş", "Birim", 100, "", "", " X   ");
  open();
  EXPECT_EQ(p.GLO.I, 3);
  EXPECT_EQ(rec.zone(1), "3");
  EXPECT_EQ(rec.progress(), 3);
  ASSERT_EQ(listing->entries().count(), 3u);
  // Blank unit texts first, as the unit key orders them.
  EXPECT_EQ(to_utf8(listing->entries().at(0).OGRADI.value()), "Boş");
  EXPECT_EQ(to_utf8(listing->entries().at(1).OGRADI.value()), "Cuma");
  EXPECT_EQ(to_utf8(listing->entries().at(2).OGRADI.value()), "Pazartesi");
}

TEST_F(PartTimeListingTest, EmptyListingAlignsFromRow1AndEndsEveryRangeInRow3) {
  add(1, "Hiç", "Yok", 500);
  open();
  std::vector<Assignment> want = opening(kWidths);
  want.push_back(whole(range("B1:E3", "HorizontalAlignment"), 1));
  append(want, heading(1, kCaptions));
  append(want, {
                   text(range("A1:E3", "Font.Name"), "Tahoma"),
                   whole(range("A1:E3", "Font.Size"), 10),
                   whole(range("A4:E3", "Borders().LineStyle"), 1),
               });
  append(want, finishing());
  EXPECT_EQ(build(), want);
}

TEST_F(PartTimeListingTest, TwoPressesGiveTwoIdenticalSequencesThenCloseEmptiesTheQueue) {
  add_groups({{"FEN", 2}, {"TIP", 1}});
  open();
  build();
  build();
  ASSERT_EQ(target.builds.size(), 2u);
  EXPECT_EQ(target.builds[0].log, target.builds[1].log);
  listing->exit();
  EXPECT_TRUE(rec.closed());
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(listing->entries().count(), 0u);
  EXPECT_EQ(p.GLO.I, 0);
}

// The read after the second result fails: the load ends with the two read
// and says so; the listing is built from them.
TEST_F(PartTimeListingTest, AFailedReadEndsTheLoadAndIsSaid) {
  add_groups({{"FEN", 5}});
  HookedWindow hooked(*window);
  hooked.on_redraw = [this] {
    if (p.GLO.I == 2) p.SONUC.close();
  };
  open(hooked);
  EXPECT_EQ(listing->entries().count(), 2u);
  EXPECT_FALSE(listing->read_status());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(ui.messages()[0].find("SONUÇ DOSYASI OKUNAMADI...: "), std::string::npos) << ui.messages()[0];
  EXPECT_NE(ui.messages()[0].find("yalnız okunabilen 2 sonuç"), std::string::npos) << ui.messages()[0];
  EXPECT_EQ(layout_of(build()), (Layout{"4-5", "", "1", "1-2"}));
}

// More blocks than a sheet holds page breaks: the listing goes on on a
// second sheet, laid out as the first, every block on its page under its
// heading, the sheets named by their first and last unit; the workbook can
// be written.
TEST_F(PartTimeListingTest, GoesOnOnFurtherSheetsWhenASheetHoldsNoMoreBreaks) {
  std::vector<std::string> units;
  for (int i = 0; i < 1100; ++i) units.push_back("BİRİM " + std::to_string(1000 + i));
  std::vector<Group> groups;
  for (const std::string& u : units) groups.push_back({u.c_str(), 1});
  groups.push_back({"ZİRAAT", 130});
  add_groups(groups);
  open();
  const sheets::Workbook book = replayed(build());
  EXPECT_EQ(book.errors().count, 0u) << book.first_error();

  const std::vector<SheetOfBlocks> sheets = sheets_of_blocks(book, 4);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "BİRİM 1000 BÖL…–BİRİM 2023 BÖL…");
  EXPECT_EQ(sheets[1].name, "BİRİM 2024 BÖLÜM–ZİRAAT BÖLÜM");  // the short last leaves its room
  EXPECT_EQ(sheets[0].breaks, 1023u);
  EXPECT_EQ(sheets[0].blocks, 1024);
  EXPECT_EQ(sheets[1].breaks, 76u + 2u);
  EXPECT_EQ(sheets[1].blocks, 77);
  std::size_t rows = 0;
  for (const SheetOfBlocks& s : sheets) {
    EXPECT_EQ(s.first_data_row, 4) << s.name;
    EXPECT_EQ(s.blocks_not_on_a_page, 0) << s.name;
    rows += s.numbers.size();
  }
  EXPECT_EQ(rows, 1230u);
  // Column 1 numbers the rows of each page of a block, on the new sheet as
  // on the first: the long block's pages hold 61, 61 and 8.
  const std::uint32_t long_block = 4 + 4 * 76;
  EXPECT_EQ(book.value(4, 1, 2), sheets::Value(1.0));
  EXPECT_EQ(book.value(long_block + 60, 1, 2), sheets::Value(61.0));
  EXPECT_EQ(book.value(long_block + 61 + 3, 1, 2), sheets::Value(1.0));
  EXPECT_TRUE(book.save("KISMI.xlsx"));
}

}  // namespace
}  // namespace burs::listings
