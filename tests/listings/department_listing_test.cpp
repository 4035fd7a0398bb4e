#include "listings/department_listing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "listing_fixture.h"
#include "listings/spreadsheet_steps.h"
#include "lookup/result_load.h"
#include "lookup/result_loader.h"
#include "records/cp1254.h"
#include "sheet_log.h"
#include "support/hooked_window.h"
#include "support/recorder.h"
#include "support/recording_target.h"

namespace burs::listings {
namespace {

using test::HookedWindow;

using namespace sheet_log;

const std::array<int, 5> kWidths = {4, 11, 27, 5, 50};
const std::array<std::string, 5> kCaptions = {"Sıra No", "Ogr No", "Adı Soyadı", "Puanı", "Birimi/Bölümü"};

// A student number whose fifth to eighth digits are `code`.
std::int64_t number(int code, int serial) { return 20240000000 + code * 1000LL + serial; }

// Results of one unit text: `count` of them, totals 1000, 999, ..., all with
// department code `code`.
struct Group {
  const char* unit;
  const char* department;
  int count;
  int code = 1234;
};

class DepartmentListingTest : public test::ListingTest<DepartmentListing, kDepartmentListing> {
 protected:
  void add_groups(const std::vector<Group>& groups) {
    int serial = 0;
    for (const Group& g : groups) {
      for (int i = 0; i < g.count; ++i) add(number(g.code, ++serial), "Ad", "Soyad", 1000 - i, g.unit, g.department);
    }
  }
};

// Two units, the second starting on a new page: every assignment in order,
// the kinds of the cells, the font size of column 5 on every data row, the
// final ranges in their order, the finishing sequence.
TEST_F(DepartmentListingTest, BuildIsTheWholeSequenceInOrder) {
  add(number(1234, 2), "Zeynep  Nur", "Tekin", 75, "TIP FAKÜLTESİ", "TIP");
  add(number(1234, 1), "Ayşe", "Şahin", 95, "FEN FAKÜLTESİ", "KİMYA");
  add(number(5678, 3), "Can", "Öz", 120, "TIP FAKÜLTESİ", "TIP");
  open();
  EXPECT_EQ(rec.zone(1), "3");
  std::vector<Assignment> want = opening(kWidths);
  want.push_back(whole(range("B6:E6", "HorizontalAlignment"), 1));
  append(want, heading(1, kCaptions));
  append(want, {
                   whole(cell(4, 1), 1),
                   text(cell(4, 2), "20241234001"),
                   text(cell(4, 3), "Ayşe Şahin"),
                   text(cell(4, 4), "0095"),
                   text(cell(4, 5), unit81("FEN FAKÜLTESİ KİMYA")),
                   whole(font_size(4, 5), 8),
                   page_break(5),
               });
  append(want, heading(5, kCaptions));
  append(want, {
                   whole(cell(8, 1), 1),
                   text(cell(8, 2), "20245678003"),
                   text(cell(8, 3), "Can Öz"),
                   text(cell(8, 4), "0120"),
                   text(cell(8, 5), unit81("TIP FAKÜLTESİ TIP")),
                   whole(font_size(8, 5), 8),
                   whole(cell(9, 1), 1),
                   text(cell(9, 2), "20241234002"),
                   text(cell(9, 3), "Zeynep  Nur Tekin"),
                   text(cell(9, 4), "0075"),
                   text(cell(9, 5), unit81("TIP FAKÜLTESİ TIP")),
                   whole(font_size(9, 5), 8),
                   text(range("A1:E9", "Font.Name"), "Tahoma"),
                   whole(range("E4:E9", "WrapText"), 1),
                   whole(range("A4:E9", "VerticalAlignment"), 2),
                   whole(range("A1:D9", "Font.Size"), 10),
                   whole(range("E1:E3", "Font.Size"), 10),
                   whole(range("A1:E9", "Borders().LineStyle"), 1),
               });
  append(want, finishing());
  EXPECT_EQ(build(), want);
  EXPECT_EQ(target.finished, std::vector<std::string>{"BOLUM DOKUM"});
}

TEST_F(DepartmentListingTest, PagesBlocksAndSequenceNumbers) {
  struct Case {
    const char* what;
    std::vector<Group> groups;  // stored in this order, best first in each
    Layout want;
  };
  const std::vector<Case> cases = {
      {"100 under one unit text: 60 on the first page, 40 under a new heading",
       {{"FEN", "FİZİK", 100}},
       {"4-63 67-106", "64", "1 64", "1-100"}},
      {"a page filled by the last entry: no break after it", {{"FEN", "FİZİK", 60}}, {"4-63", "", "1", "1-60"}},
      {"the first page of a later block holds 61",
       {{"EDEBİYAT", "TARİH", 1}, {"FEN", "FİZİK", 62}},
       {"4 8-68 72", "5 69", "1 5 69", "1-63"}},
      {"a block after a full page: one page break, never a page with a heading alone",
       {{"EDEBİYAT", "TARİH", 60}, {"FEN", "FİZİK", 1}},
       {"4-63 67", "64", "1 64", "1-61"}},
      {"two units of one code: numbering goes on into the second block",
       {{"FEN", "FİZİK", 2}, {"FEN", "KİMYA", 2}},
       {"4-5 9-10", "6", "1 6", "1-4"}},
      {"a new code starts again at 1 whatever the block",
       {{"FEN", "FİZİK", 2, 1111}, {"FEN", "KİMYA", 3, 2222}},
       {"4-5 9-11", "6", "1 6", "1-2 1-3"}},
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

// Units in Turkish order, then departments; blocks of one result each.
TEST_F(DepartmentListingTest, UnitTextsInTurkishOrder) {
  int serial = 0;
  for (const char* unit : {"ZİRAAT", "İLAHİYAT", "IĞDIR", "ÇEVRE", "CEVHER"}) add(++serial, "A", "B", 50, unit, "X");
  add(++serial, "A", "B", 50, "CEVHER", "ŞUBE");
  add(++serial, "A", "B", 50, "CEVHER", "SU");
  open();
  const auto& log = build();
  EXPECT_EQ(layout_of(log), (Layout{"4 8 12 16 20 24 28", "5 9 13 17 21 25", "1 5 9 13 17 21 25", "1-7"}));
  std::vector<std::string> units;
  for (const int r : {4, 8, 12, 16, 20, 24, 28}) units.push_back(target.builds.back().to(cell(r, 5)).at(0).value);
  EXPECT_EQ(units,
            (std::vector<std::string>{unit81("CEVHER SU"), unit81("CEVHER ŞUBE"), unit81("CEVHER X"), unit81("ÇEVRE X"),
                                      unit81("IĞDIR X"), unit81("İLAHİYAT X"), unit81("ZİRAAT X")}));
}

// 120 results of five unit texts that differ only in case, stored
// interleaved, several of one total in each text: one block per exact
// text, in the unit key's order, 4 page breaks, each block by total, then
// number.
TEST_F(DepartmentListingTest, UnitTextsThatDifferOnlyInCaseGiveOneBlockEach) {
  for (int i = 0; i < 120; ++i) {
    const auto& [unit, department] = kCaseVariants[static_cast<std::size_t>(i * 3 % 5)];
    add(number(1234, 200 - i), "Ad", "Soyad", 900 - i / 10, unit, department);
  }
  open();
  const auto& log = build();
  EXPECT_EQ(layout_of(log).breaks, "28 55 82 109");
  const std::vector<Block> blocks = blocks_of(data_rows(log, 4, 5));
  ASSERT_EQ(blocks.size(), kCaseVariants.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    SCOPED_TRACE(blocks[b].unit);
    EXPECT_EQ(blocks[b].unit, std::string(kCaseVariants[b].first) + " " + kCaseVariants[b].second);
    EXPECT_EQ(blocks[b].rows.size(), 24u);
    EXPECT_TRUE(by_total_then_number(blocks[b].rows));
  }
}

// Four results of one unit whose codes are, best first, A, A, B, A: numbered
// 1, 2, 1, 1, in one block.
TEST_F(DepartmentListingTest, ACodeChangeRestartsTheCount) {
  add(number(1111, 1), "A", "A", 90);
  add(number(1111, 2), "B", "B", 80);
  add(number(2222, 3), "C", "C", 70);
  add(number(1111, 4), "D", "D", 60);
  open();
  EXPECT_EQ(listing->sequence(), (std::vector<std::int64_t>{1, 2, 1, 1}));
  EXPECT_EQ(layout_of(build()), (Layout{"4-7", "", "1", "1-2 1 1"}));
}

// Results with both names blank come first, are numbered on whatever their
// codes and form the first block; those above 2000 are passed over, but
// not the results of a named unit above 2000.
TEST_F(DepartmentListingTest, BlankUnitTextsComeFirstAndNeverRestart) {
  add(number(3333, 1), "Named", "High", 2500, "FEN", "FİZİK");
  add(number(1111, 2), "Blank", "One", 900, "", "");
  add(number(2222, 3), "Blank", "Two", 800, "", "");
  add(number(4444, 4), "Blank", "Over", 2001, "", "");
  add(number(1111, 5), "Blank", "Three", 700, "", "");
  add(number(1111, 6), "Named", "Low", 100, "FEN", "FİZİK");
  open();
  EXPECT_EQ(listing->entries().count(), 5u);
  EXPECT_EQ(rec.zone(1), "5");
  EXPECT_EQ(listing->sequence(), (std::vector<std::int64_t>{1, 2, 3, 1, 1}));
  const auto& log = build();
  EXPECT_EQ(layout_of(log), (Layout{"4-6 10-11", "7", "1 7", "1-3 1 1"}));
  EXPECT_EQ(target.builds.back().to(cell(4, 3)).at(0).value, "Blank One");
  EXPECT_EQ(target.builds.back().to(cell(6, 3)).at(0).value, "Blank Three");
  EXPECT_EQ(target.builds.back().to(cell(10, 3)).at(0).value, "Named High");
}

// A result after a blank unit text goes on from its count when its code is
// the blank ones' last code.
TEST_F(DepartmentListingTest, ANamedUnitWithTheLastBlankCodeGoesOnCounting) {
  add(number(1111, 1), "A", "A", 90, "", "");
  add(number(2222, 2), "B", "B", 80, "", "");
  add(number(2222, 3), "C", "C", 70, "FEN", "FİZİK");
  open();
  EXPECT_EQ(listing->sequence(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(DepartmentListingTest, EmptyListingSendsRangesEndingAboveTheirStart) {
  open();
  std::vector<Assignment> want = opening(kWidths);
  want.push_back(whole(range("B6:E3", "HorizontalAlignment"), 1));
  append(want, heading(1, kCaptions));
  append(want, {
                   text(range("A1:E3", "Font.Name"), "Tahoma"),
                   whole(range("E4:E3", "WrapText"), 1),
                   whole(range("A4:E3", "VerticalAlignment"), 2),
                   whole(range("A1:D3", "Font.Size"), 10),
                   whole(range("E1:E3", "Font.Size"), 10),
                   whole(range("A1:E3", "Borders().LineStyle"), 1),
               });
  append(want, finishing());
  EXPECT_EQ(build(), want);
}

TEST_F(DepartmentListingTest, TwoPressesGiveTwoIdenticalSequencesThenCloseEmptiesTheQueue) {
  add_groups({{"FEN", "FİZİK", 70}, {"TIP", "TIP", 3}});
  open();
  build();
  build();
  ASSERT_EQ(target.builds.size(), 2u);
  EXPECT_EQ(target.builds[0].log, target.builds[1].log);
  EXPECT_EQ(rec.progress(), 13);  // 73 records: back to 0 at the 60th
  listing->exit();
  EXPECT_TRUE(rec.closed());
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(listing->entries().count(), 0u);
  EXPECT_TRUE(listing->sequence().empty());
  EXPECT_EQ(p.GLO.I, 0);
}

// The whole unit pass taken into a queue, each result as the listing forms
// its entry: what the listing held in SONUCQUE before it kept its entries
// in a scratch file.
SonucQueue whole_unit_pass(Program& p, ui::Frontend& ui) {
  SonucQueue q;
  std::int64_t counter = 0;
  Status read;
  lookup::ResultLoad load;
  load.key = store::KODKEY;
  load.from = unit_pass_start();
  load.take = [&](const SON& son) {
    lookup::form_queue_entry(son, q.buf);
    q.append();
  };
  load.step = [] {};
  EXPECT_TRUE(lookup::run_result_load(p.SONUC, counter, p.end_requested, ui, load, read));
  return q;
}

// More results than the scratch file's stretches hold, with totals tying
// within their units, Turkish names and units that sort by their letters:
// the entries read back are those of the whole pass, byte for byte and in
// its order, and sheets planned on them (small sheets, so that a sheet's
// first and last entries fall in different stretches) are the same.
TEST_F(DepartmentListingTest, TheEntriesAreThoseOfTheWholeUnitPass) {
  const std::array<const char*, 4> units = {"İKTİSAT", "FEN", "ÇİZİM", "ŞEHİR"};
  const std::array<const char*, 3> firsts = {"Şükrü", "Ayşe", "Ömer"};
  for (int i = 0; i < 5200; ++i) {
    add(number(1000 + i % 7, i / 7), firsts[static_cast<std::size_t>(i % 3)], "Güç", 500 + (i * 37) % 11,
        units[static_cast<std::size_t>((i * 7) % 4)], i % 5 ? "BÖLÜM" : "ĞÜŞİÖÇ");
  }
  const SonucQueue want = whole_unit_pass(p, ui);
  ASSERT_EQ(want.count(), 5200u);
  open();
  const UnitEntries& got = listing->entries();
  ASSERT_EQ(got.count(), want.count());
  EXPECT_EQ(listing->sequence().size(), want.count());
  for (std::size_t i = 0; i < want.count(); ++i) {
    const SONUCQUE_ENTRY& e = got.at(i);
    ASSERT_EQ(std::memcmp(&e, &want[i], sizeof e), 0) << "entry " << i;
  }
  constexpr PageCount kPages{3, 3, 3, 63};
  for (const std::size_t max_breaks : {std::size_t(3), std::size_t(40)}) {
    const std::vector<UnitSheet> plan = plan_unit_sheets(got, kPages, max_breaks);
    EXPECT_EQ(plan, plan_unit_sheets(want, kPages, max_breaks));
    EXPECT_EQ(unit_sheet_names(got, plan), unit_sheet_names(want, plan));
  }
}

// The read after the second record fails: the load ends silently with the
// two entries read; the failed read is counted as the loop counts it.
TEST_F(DepartmentListingTest, AFailedReadEndsTheLoadWithWhatWasRead) {
  add_groups({{"FEN", "FİZİK", 5}});
  HookedWindow hooked(*window);
  hooked.on_redraw = [this] {
    if (p.GLO.I == 2) p.SONUC.close();
  };
  DepartmentListing l(p, hooked, ui, target);
  l.opened();
  EXPECT_EQ(l.entries().count(), 2u);
  EXPECT_EQ(l.sequence().size(), 2u);
  EXPECT_FALSE(l.read_status());
  EXPECT_EQ(rec.zone(1), "3");
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.stops().empty());
  l.excel();
  EXPECT_EQ(layout_of(target.builds.back().log), (Layout{"4-5", "", "1", "1-2"}));
}

// More blocks than a sheet holds page breaks: the listing goes on on a
// second sheet of the same workbook, laid out as the first, so that every
// block starts on its page under its heading; the sheets are named by their
// first and last unit, and the workbook can be written.
TEST_F(DepartmentListingTest, GoesOnOnFurtherSheetsWhenASheetHoldsNoMoreBreaks) {
  std::vector<std::string> units;
  for (int i = 0; i < 1100; ++i) units.push_back("BİRİM " + std::to_string(1000 + i));
  std::vector<Group> groups;
  for (const std::string& u : units) groups.push_back({u.c_str(), "X", 1});
  groups.push_back({"ZİRAAT FAKÜLTESİ", "BAHÇE BİTKİLERİ", 130});
  add_groups(groups);
  open();
  const sheets::Workbook book = replayed(build());
  EXPECT_EQ(book.errors().count, 0u) << book.first_error();

  const std::vector<SheetOfBlocks> sheets = sheets_of_blocks(book, 5);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "BİRİM 1000 X–BİRİM 2023 X");
  EXPECT_EQ(sheets[1].name, "BİRİM 2024 X–ZİRAAT FAKÜLTESİ…");
  EXPECT_EQ(sheets[0].breaks, 1023u);
  EXPECT_EQ(sheets[0].blocks, 1024);
  EXPECT_EQ(sheets[1].breaks, 76u + 2u);  // a break before each block but its first, two in the long one
  EXPECT_EQ(sheets[1].blocks, 77);
  std::vector<std::string> numbers;
  for (const SheetOfBlocks& s : sheets) {
    EXPECT_EQ(s.first_data_row, 4) << s.name;
    EXPECT_EQ(s.blocks_not_on_a_page, 0) << s.name;
    numbers.insert(numbers.end(), s.numbers.begin(), s.numbers.end());
  }
  std::vector<std::string> stored;
  for (int serial = 1; serial <= 1230; ++serial) stored.push_back(std::to_string(number(1234, serial)));
  EXPECT_EQ(numbers, stored);
  // The pages as on one sheet: 76 blocks of a row under their headings,
  // then the long block, whose first page holds 61.
  const std::uint32_t long_block = 4 + 4 * 76;
  const std::vector<std::uint32_t> breaks = book.row_breaks(2);
  EXPECT_EQ(std::vector<std::uint32_t>(breaks.end() - 3, breaks.end()),
            (std::vector<std::uint32_t>{long_block - 3, long_block + 61, long_block + 61 + 3 + 60}));
  EXPECT_TRUE(book.save("BOLUM.xlsx"));
}

}  // namespace
}  // namespace burs::listings
