#include "listings/surname_listing.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "listing_fixture.h"
#include "listings/general_listing.h"
#include "lookup/result_loader.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "sheet_log.h"
#include "support/recorder.h"
#include "support/recording_target.h"

namespace burs::listings {
namespace {

using namespace sheet_log;

const std::array<int, 5> kWidths = {4, 11, 28, 50, 5};
const std::array<std::string, 5> kCaptions = {"Sıra No", "Ogr No", "Adı Soyadı", "Birimi/Bölümü", "Puanı"};

// A surname that sorts as its serial does: "S0001", "S0002", ...
std::string surname(int serial) {
  std::string s = std::to_string(serial);
  return 'S' + std::string(4 - s.size(), '0') + s;
}

class SurnameListingTest : public test::ListingTest<SurnameListing, kSurnameListing> {
 protected:
  // Column 3 of the data rows, the names trimmed, in row order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const SurnameRow& r : listing->rows()) out.emplace_back(rtrim(r.name));
    return out;
  }
  void reset_file() {
    p.SONUC.close();
    ASSERT_TRUE(p.SONUC.create());
    ASSERT_TRUE(p.SONUC.open());
  }
};

// Every assignment in order: the name as first name, one space, the surname
// with its trailing spaces, filled to 41; the unit text as the queue holds
// it; the total a whole number; equal names with the higher total first.
TEST_F(SurnameListingTest, BuildIsTheWholeSequenceInOrder) {
  add(12, "Zeynep  ", "Tekin", 75, "TIP FAKÜLTESİ", "TIP");
  add(5, "Ali", "Şahin", 95, "FEN", "KİMYA");
  add(6, "Ali", "Şahin", 120, "FEN", "FİZİK");
  open();
  EXPECT_EQ(rec.zone(1), "3");
  EXPECT_EQ(rec.zone(2), "75");
  EXPECT_EQ(rec.zone(3), "DÖKÜM");
  std::vector<Assignment> want = opening(kWidths);
  append(want, heading(1, kCaptions));
  const std::string ali = padded("Ali " + padded("Şahin", 20), 41);
  append(want, {
                   whole(cell(4, 1), 1),
                   text(cell(4, 2), "00000000006"),
                   text(cell(4, 3), ali),
                   text(cell(4, 4), unit81("FEN FİZİK")),
                   whole(cell(4, 5), 120),
                   whole(cell(5, 1), 2),
                   text(cell(5, 2), "00000000005"),
                   text(cell(5, 3), ali),
                   text(cell(5, 4), unit81("FEN KİMYA")),
                   whole(cell(5, 5), 95),
                   whole(cell(6, 1), 3),
                   text(cell(6, 2), "00000000012"),
                   text(cell(6, 3), padded("Zeynep Tekin", 41)),
                   text(cell(6, 4), unit81("TIP FAKÜLTESİ TIP")),
                   whole(cell(6, 5), 75),
                   whole(range("B6:E6", "HorizontalAlignment"), 1),
                   text(range("A1:E6", "Font.Name"), "Tahoma"),
                   whole(range("A1:E6", "Font.Size"), 10),
                   whole(range("A1:E6", "Borders().LineStyle"), 1),
               });
  append(want, finishing());
  EXPECT_EQ(build(), want);
  EXPECT_EQ(target.finished, std::vector<std::string>{"ISIM DOKUM"});
}

TEST_F(SurnameListingTest, PagesRepeatTheHeadingAndNumberingRunsOn) {
  struct Case {
    const char* what;
    int results;
    Layout want;
  };
  const std::vector<Case> cases = {
      {"100 entries: 60 on a page", 100, {"4-63 67-106", "64", "1 64", "1-100"}},
      {"a page filled by the last entry: no break after it", 60, {"4-63", "", "1", "1-60"}},
      {"three pages", 121, {"4-63 67-126 130", "64 127", "1 64 127", "1-121"}},
      {"no results: the heading alone", 0, {"", "", "1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_file();
    for (int i = 1; i <= c.results; ++i) add(i, "Ad", surname(i), 500);
    open();
    EXPECT_EQ(layout_of(build()), c.want);
  }
}

// The best 600 and every tie of the 600th, listed by surname.
TEST_F(SurnameListingTest, SelectionOfTheBestTotals) {
  struct Case {
    const char* what;
    int results;
    std::function<std::int32_t(int)> total;  // of result i (1-based)
    std::size_t listed;
    std::int64_t examined;  // GLO:I after the selection
    std::string last_total;
  };
  const std::vector<Case> cases = {
      {"650 different totals: the 600 best", 650, [](int i) { return 1000 + i; }, 600, 601, "1051"},
      {"the 600th to 602nd tie, the 603rd is lower: 602", 610,
       [](int i) { return i < 600 ? 2000 - i : (i <= 602 ? 500 : 400); }, 602, 603, "500"},
      {"fewer than 600: all", 10, [](int i) { return i; }, 10, 10, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_file();
    // Surnames in the reverse order of the numbers, so that the listing's
    // order is not the order of storing.
    for (int i = 1; i <= c.results; ++i) add(i, "Ad", surname(c.results + 1 - i), c.total(i));
    open();
    EXPECT_EQ(p.SONUC1QUE.count(), c.listed);
    EXPECT_EQ(listing->rows().size(), c.listed);
    EXPECT_EQ(p.GLO.I, c.examined);
    EXPECT_EQ(rec.zone(2), c.last_total);
    const std::vector<std::string> n = names();
    EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
  }
}

// The tie of the 600th: exactly which entries, by total.
TEST_F(SurnameListingTest, EveryTieOfThe600thIsListed) {
  for (int i = 1; i <= 597; ++i) add(i, "Ad", surname(i), 3000 - i);
  for (int i = 598; i <= 602; ++i) add(i, "Ad", surname(i), 900);  // the 598th to 602nd best
  add(603, "Ad", surname(603), 899);
  open();
  ASSERT_EQ(listing->rows().size(), 602u);
  EXPECT_EQ(listing->rows().back().total, 900);
  EXPECT_EQ(layout_of(build()).numbers, "1-602");
}

// The rows as the selection from the whole result queue gives them: every
// result loaded, put in the general listing's order, the first 600 and the
// ties of the 600th taken, then put in surname order. One text per row.
std::vector<std::string> rows_from_the_whole_queue(Program& p, ui::Frontend& ui, std::int64_t& examined) {
  EXPECT_TRUE(lookup::load_result_queue(p, ui));
  p.SONUCQUE.sort(general_order_less);
  std::vector<SONUCQUE_ENTRY> best;
  examined = 0;
  std::int64_t last_total = 0;
  for (std::size_t k = 0; k < p.SONUCQUE.count(); ++k) {
    const SONUCQUE_ENTRY& e = p.SONUCQUE[k];
    ++examined;
    if (examined <= kSurnameListingBest) {
      last_total = e.TOPLAM.number();
    } else if (e.TOPLAM.number() != last_total) {
      break;
    }
    best.push_back(e);
  }
  std::sort(best.begin(), best.end(), surname_order_less);
  std::vector<std::string> out;
  for (const SONUCQUE_ENTRY& e : best) {
    std::ostringstream row;
    row << e.OGRNO.view() << '|' << rtrim(e.OGRADI.view()) << ' ' << rtrim(e.OGRSOY.view()) << '|' << e.TOPLAM.number()
        << '|' << e.RPTKOD.view();
    out.push_back(to_utf8(row.str()));
  }
  p.SONUCQUE.clear();
  return out;
}

// Results stored out of number order, names shared by many of them, totals
// tying across the 600th, and totals outside 0..9999 that the queue holds as
// 9999 or 0 (ties too): the rows read in score order are those of the whole
// queue, row for row, and GLO:I counts the same results.
TEST_F(SurnameListingTest, TheRowsAreThoseOfTheWholeQueueSelection) {
  struct Case {
    const char* what;
    int results;
    std::function<std::int32_t(int)> total;  // of the i-th stored (0-based)
    std::size_t listed;
  };
  const std::vector<Case> cases = {
      {"610 tie at the boundary: all of them", 640,
       [](int i) { return i < 590 ? 5000 - (i % 295) : (i < 620 ? 700 : 600 + i % 3); }, 620},
      {"totals above 9999 all tie as 9999", 700, [](int i) { return 9990 + i; }, 691},
      {"negative totals all tie as 0", 650, [](int i) { return i < 20 ? 40 + i : -i; }, 650},
      {"the 600th ties with none after it", 605, [](int i) { return i < 600 ? 300 + i / 7 : 100; }, 600},
  };
  const std::array<const char*, 3> firsts = {"Ali", "Ayşe", "Ömer"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_file();
    for (int i = 0; i < c.results; ++i) {
      // 389 is prime to 1000: the numbers are those of 100000..100999, stored
      // in another order.
      add(100000 + (i * 389) % 1000, firsts[static_cast<std::size_t>(i % 3)], surname((i * 13) % 40), c.total(i),
          i % 2 ? "FEN" : "TIP", "BÖLÜM");
    }
    std::int64_t examined = 0;
    const std::vector<std::string> want = rows_from_the_whole_queue(p, ui, examined);
    ASSERT_EQ(want.size(), c.listed);
    open();
    std::vector<std::string> got;
    for (const SurnameRow& r : listing->rows()) {
      std::ostringstream row;
      row << r.number << '|' << rtrim(r.name) << '|' << r.total << '|' << r.unit;
      got.push_back(row.str());
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(p.GLO.I, examined);
    EXPECT_EQ(p.SONUC1QUE.count(), c.listed);
  }
}

// The results past the 600th and its ties are not read: one damaged there
// leaves the listing whole and nothing is said, where the load of the whole
// queue stops at it.
TEST_F(SurnameListingTest, ResultsPastTheSelectionAreNotRead) {
  for (int i = 1; i <= 700; ++i) add(i, "Ad", surname(i), 2000 - i);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.SONUC.file_name().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE records SET OGRSOY='S\"700' WHERE OGRNO='00000000700'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Status whole;
  ASSERT_TRUE(lookup::load_result_queue(p, ui, &whole));
  p.SONUCQUE.clear();
  EXPECT_FALSE(whole);
  ASSERT_EQ(ui.messages().size(), 1u);

  open();
  EXPECT_TRUE(listing->read_status()) << with_file(listing->read_status());
  EXPECT_EQ(ui.messages().size(), 1u);
  ASSERT_EQ(listing->rows().size(), 600u);
  EXPECT_EQ(listing->rows().back().total, 1400);
}

TEST_F(SurnameListingTest, NamesInTurkishOrder) {
  int serial = 0;
  for (const char* s : {"Şahin", "Sarı", "Çelik", "Cem", "Ünal", "Uz", "İnce", "Işık", "Öz", "Oğuz"})
    add(++serial, "Ad", s, 50);
  add(++serial, "Ömer", "Kaya", 50);
  add(++serial, "Oya", "Kaya", 50);
  add(++serial, "Oya", "Kaya", 60);
  open();
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Ad Cem", "Ad Çelik", "Ad Işık", "Ad İnce", "Oya Kaya", "Oya Kaya", "Ömer Kaya",
                                      "Ad Oğuz", "Ad Öz", "Ad Sarı", "Ad Şahin", "Ad Uz", "Ad Ünal"}));
  EXPECT_EQ(listing->rows()[4].total, 60);
  EXPECT_EQ(listing->rows()[5].total, 50);
}

TEST_F(SurnameListingTest, TwoPressesGiveTwoIdenticalSequencesThenCloseKeepsTheSelection) {
  add(1, "Can", "B", 70);
  add(2, "Ece", "Z", 95);
  open();
  build();
  build();
  ASSERT_EQ(target.builds.size(), 2u);
  EXPECT_EQ(target.builds[0].log, target.builds[1].log);
  listing->exit();
  EXPECT_TRUE(rec.closed());
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(p.SONUC1QUE.count(), 2u);
  EXPECT_TRUE(listing->rows().empty());
  EXPECT_EQ(p.GLO.I, 0);
}

}  // namespace
}  // namespace burs::listings
