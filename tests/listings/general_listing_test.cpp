#include "listings/general_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "listing_fixture.h"
#include "listings/spreadsheet_steps.h"
#include "lookup/result_loader.h"
#include "records/cp1254.h"
#include "support/automation_recorder.h"
#include "support/recorder.h"
#include "support/recording_target.h"

namespace burs::listings {
namespace {

using sheets::Assignment;
using sheets::ValueKind;

Assignment whole(std::string path, std::int64_t v) { return {std::move(path), ValueKind::Whole, std::to_string(v)}; }
Assignment text(std::string path, std::string v) { return {std::move(path), ValueKind::Text, std::move(v)}; }

const std::string kWs = "Application.Worksheets(1).";

std::string cell(int r, int c) { return kWs + "Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Value"; }
std::string range(const std::string& rng, const std::string& prop) { return kWs + "Range(\"" + rng + "\")." + prop; }

// A unit text as the queue holds it: 81 bytes, space-filled.
std::string unit81(const std::string& utf8) { return utf8 + std::string(81 - from_utf8(utf8).size(), ' '); }

// Steps 1 to 15 for last row L.
std::vector<Assignment> formats(const std::string& L) {
  return {
      text("create", "Excel.Sheet.5"),
      whole("report_errors", 1),
      whole("Application.Visible", 1),
      text("Application.Windows(1).Caption", "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI"),
      whole(range("A1:E1", "MergeCells"), 1),
      whole(range("A2:E2", "MergeCells"), 1),
      whole(range("A1", "ColumnWidth"), 4),
      whole(range("B1", "ColumnWidth"), 11),
      whole(range("C1", "ColumnWidth"), 28),
      whole(range("d1", "ColumnWidth"), 5),
      whole(range("E1", "ColumnWidth"), 50),
      text(cell(1, 1), "T.C. BELVADİ ÜNİVERSİTESİ"),
      text(cell(2, 1), "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI"),
      whole(range("A1", "HorizontalAlignment"), 3),
      whole(range("A2", "HorizontalAlignment"), 3),
      whole(range("3:3", "RowHeight"), 25),
      whole(range("3:3", "HorizontalAlignment"), 3),
      whole(range("3:3", "VerticalAlignment"), 2),
      whole(range("3:3", "WrapText"), 1),
      // Not in the sequence of the spreadsheet program of old: the heading
      // printed on every page.
      text(kWs + "PageSetup().PrintTitleRows", "$1:$3"),
      whole(range("E4:E" + L, "WrapText"), 1),
      whole(range("A4:E" + L, "VerticalAlignment"), 2),
      text(cell(3, 1), "Sıra No"),
      text(cell(3, 2), "Ogr No"),
      text(cell(3, 3), "Adı Soyadı"),
      text(cell(3, 4), "Puanı"),
      text(cell(3, 5), "Birimi/Bölümü"),
      whole(range("B6:E" + L, "HorizontalAlignment"), 1),
      text(range("A1:E" + L, "Font.Name"), "Tahoma"),
      whole(range("A1:D" + L, "Font.Size"), 10),
      whole(range("E1:E3", "Font.Size"), 10),
      whole(range("E4:E" + L, "Font.Size"), 8),
      whole(range("A4:E" + L, "Borders().LineStyle"), 1),
  };
}

const std::vector<Assignment>& finishing() {
  static const std::vector<Assignment> f = {
      whole("Application.Windows(1).DisplayGridlines", 1), whole(kWs + "PageSetup().TopMargin", 0),
      whole(kWs + "PageSetup().BottomMargin", 0),          whole(kWs + "PageSetup().LeftMargin", 0),
      whole(kWs + "PageSetup().RightMargin", 0),           whole(kWs + "PageSetup().CenterHorizontally", 1),
      whole(kWs + "PageSetup().CenterVertically", 1),      text("Application.Windows(1).WindowState", "-4137"),
  };
  return f;
}

class GeneralListingTest : public test::ListingTest<GeneralListing, kGeneralListing> {
 protected:
  // The values of columns 1 to 5 of data row r of the last build.
  std::vector<Assignment> row(int r) const {
    std::vector<Assignment> out;
    for (int c = 1; c <= 5; ++c) {
      for (const Assignment& a : target.builds.back().to(cell(r, c))) out.push_back(a);
    }
    return out;
  }
};

// Every step in order: formats, the data rows with their kinds (sequence
// number a number, the others texts; names trimmed and joined, the unit text
// with its trailing spaces), then the finishing sequence.
TEST_F(GeneralListingTest, BuildIsTheWholeSequenceInOrder) {
  add(12, "Zeynep", "Tekin", 7, "", "TARİH");
  add(5, "Ayşe Nur", "Şahin", 95, "FEN FAKÜLTESİ", "KİMYA");
  open();
  std::vector<Assignment> want = formats("5");
  for (const Assignment& a : {
           whole(cell(4, 1), 1),
           text(cell(4, 2), "00000000005"),
           text(cell(4, 3), "Ayşe Nur Şahin"),
           text(cell(4, 4), "0095"),
           text(cell(4, 5), unit81("FEN FAKÜLTESİ KİMYA")),
           whole(cell(5, 1), 2),
           text(cell(5, 2), "00000000012"),
           text(cell(5, 3), "Zeynep Tekin"),
           text(cell(5, 4), "0007"),
           text(cell(5, 5), unit81(" TARİH")),
       })
    want.push_back(a);
  for (const Assignment& a : finishing()) want.push_back(a);
  EXPECT_EQ(build(), want);
  EXPECT_EQ(target.finished, std::vector<std::string>{"GENEL DOKUM"});
}

TEST_F(GeneralListingTest, OrderByScoreThenSurnameThenFirstName) {
  struct Person {
    std::int64_t number;
    std::string first, surname;
    std::int32_t total;
  };
  struct Case {
    const char* what;
    std::vector<Person> stored;
    std::vector<std::string> names;  // column 3 of rows 4, 5, ... in order
  };
  const std::vector<Case> cases = {
      {"score first, then surname",
       {{1, "Can", "B", 70}, {2, "Ece", "Z", 95}, {3, "Can", "A", 70}},
       {"Ece Z", "Can A", "Can B"}},
      {"surnames in Turkish order",
       {{1, "Ali", "Tekin", 50},
        {2, "Ali", "Şahin", 50},
        {3, "Ali", "Sarı", 50},
        {4, "Ali", "Çelik", 50},
        {5, "Ali", "Demir", 50}},
       {"Ali Çelik", "Ali Demir", "Ali Sarı", "Ali Şahin", "Ali Tekin"}},
      {"equal totals and surnames by first name, in Turkish order",
       {{1, "Deniz", "Kaya", 60},
        {2, "Çağla", "Kaya", 60},
        {3, "Cem", "Kaya", 60},
        {4, "Ömer", "Kaya", 60},
        {5, "Oya", "Kaya", 60},
        {6, "İpek", "Kaya", 60},
        {7, "Irmak", "Kaya", 60}},
       {"Cem Kaya", "Çağla Kaya", "Deniz Kaya", "Irmak Kaya", "İpek Kaya", "Oya Kaya", "Ömer Kaya"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.SONUC.close();
    ASSERT_TRUE(p.local_results()->create());
    ASSERT_TRUE(p.local_results()->open());
    for (const Person& s : c.stored) add(s.number, s.first, s.surname, s.total);
    open();
    build();
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      const int r = static_cast<int>(i) + 4;
      const std::vector<Assignment> values = row(r);
      ASSERT_EQ(values.size(), 5u) << "row " << r;
      EXPECT_EQ(values[0], whole(cell(r, 1), static_cast<std::int64_t>(i) + 1));
      EXPECT_EQ(values[2].value, c.names[i]) << "row " << r;
    }
    EXPECT_TRUE(row(static_cast<int>(c.names.size()) + 4).empty());
  }
}

TEST_F(GeneralListingTest, TotalsBreakTiesOfScoreButNotOfSurname) {
  add(1, "Ali", "Kaya", 999);
  add(2, "Ali", "Kaya", 1000);
  add(9, "Veli", "Kaya", 80);
  add(4, "Veli", "Kaya", 80);  // equal in all three: by number
  open();
  build();
  EXPECT_EQ(row(4)[3].value, "1000");
  EXPECT_EQ(row(5)[3].value, "0999");
  EXPECT_EQ(row(6)[1].value, "00000000004");
  EXPECT_EQ(row(7)[1].value, "00000000009");
}

TEST_F(GeneralListingTest, OneHundredFiftyResultsEndInRow153) {
  for (int i = 1; i <= 150; ++i) add(i, "Ad", "Soyad", i % 7);
  open();
  EXPECT_EQ(rec.zone(1), "150");
  EXPECT_EQ(listing->rows(), 150);
  const auto& log = build();
  for (const Assignment& a : {
           whole(range("E4:E153", "WrapText"), 1),
           whole(range("A4:E153", "VerticalAlignment"), 2),
           whole(range("B6:E153", "HorizontalAlignment"), 1),
           text(range("A1:E153", "Font.Name"), "Tahoma"),
           whole(range("A1:D153", "Font.Size"), 10),
           whole(range("E4:E153", "Font.Size"), 8),
           whole(range("A4:E153", "Borders().LineStyle"), 1),
       })
    EXPECT_EQ(std::count(log.begin(), log.end(), a), 1) << a.path;
  // Five values per row: as many data rows as zone 1 says.
  EXPECT_EQ(log.size(), formats("153").size() + 5 * 150 + finishing().size());
  EXPECT_EQ(row(153)[0], whole(cell(153, 1), 150));
  EXPECT_TRUE(row(154).empty());
}

TEST_F(GeneralListingTest, EmptyResultFileGivesHeadingOnlyAndRangesEndingInRow3) {
  open();
  EXPECT_EQ(rec.zone(1), "0");
  std::vector<Assignment> want = formats("3");
  for (const Assignment& a : finishing()) want.push_back(a);
  const auto& log = build();
  EXPECT_EQ(log, want);
  EXPECT_EQ(log[20].path, range("E4:E3", "WrapText"));
}

TEST_F(GeneralListingTest, TwoPressesGiveTwoIdenticalSequencesThenCloseEmptiesTheQueue) {
  add(1, "Can", "B", 70);
  add(2, "Ece", "Z", 95);
  open();
  build();
  build();
  ASSERT_EQ(target.builds.size(), 2u);
  EXPECT_EQ(target.builds[0].log, target.builds[1].log);
  EXPECT_EQ(target.builds[1].log[0], text("create", "Excel.Sheet.5"));
  EXPECT_EQ(target.builds[1].to(cell(4, 1)), std::vector<Assignment>{whole(cell(4, 1), 1)});
  // The list is not held while the window is open: the entries wait in
  // the listing's own file.
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(listing->rows(), 2);

  p.GLO.I = 7;
  listing->exit();
  EXPECT_TRUE(rec.closed());
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(p.GLO.I, 0);
  listing->excel();
  EXPECT_EQ(target.builds.size(), 2u);
}

// The listing read best total first, one total at a time, lists what the
// whole list loaded and sorted lists: ties of total, of surname and of first
// name in Turkish order, totals cut to 0..9999 at both ends, and enough
// results that the entries go through the scratch file.
TEST_F(GeneralListingTest, TheEntriesAreThoseOfTheWholeListSorted) {
  struct Case {
    const char* what;
    int results;
    std::function<std::int32_t(int)> total;  // of the i-th stored (0-based)
  };
  const std::vector<Case> cases = {
      {"few totals, many ties", 3000, [](int i) { return 500 + (i * 7) % 5; }},
      {"totals above 9999 all as 9999", 300, [](int i) { return 9995 + i % 11; }},
      {"negative totals all as 0", 300, [](int i) { return i % 4 == 0 ? 3 - i % 9 : -i; }},
  };
  const std::array<const char*, 5> firsts = {"Ali", "Ayşe", "Ömer", "İpek", "Işık"};
  const std::array<const char*, 6> surnames = {"Çelik", "Şahin", "Öztürk", "İnce", "Ilgaz", "Cengiz"};
  const auto entry_text = [](const SONUCQUE_ENTRY& e) {
    return to_utf8(e.OGRNO.view()) + '|' + to_utf8(e.OGRADI.view()) + '|' + to_utf8(e.OGRSOY.view()) + '|' +
           to_utf8(e.TOPLAM.view()) + '|' + to_utf8(e.RPTKOD.view());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.SONUC.close();
    ASSERT_TRUE(p.local_results()->create());
    ASSERT_TRUE(p.local_results()->open());
    for (int i = 0; i < c.results; ++i)
      add(100000 + (i * 389) % 5000, firsts[static_cast<std::size_t>(i % 5)],
          surnames[static_cast<std::size_t>((i / 5) % 6)], c.total(i), i % 2 ? "FEN" : "TIP");
    ASSERT_TRUE(lookup::load_result_queue(p, ui));
    p.SONUCQUE.sort(general_order_less);
    std::vector<std::string> want;
    for (const SONUCQUE_ENTRY& e : p.SONUCQUE.items()) want.push_back(entry_text(e));
    p.SONUCQUE.clear();
    ASSERT_EQ(want.size(), static_cast<std::size_t>(c.results));

    open();
    std::vector<std::string> got;
    listing->for_each_entry([&](const SONUCQUE_ENTRY& e) {
      got.push_back(entry_text(e));
      return true;
    });
    EXPECT_EQ(got, want);
    EXPECT_EQ(listing->rows(), c.results);
    EXPECT_EQ(p.SONUCQUE.count(), 0u);
    EXPECT_EQ(p.GLO.I, 0);
    listing->exit();
  }
}

}  // namespace
}  // namespace burs::listings
