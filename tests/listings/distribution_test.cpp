#include "listings/distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "listing_fixture.h"
#include "listings/general_listing.h"
#include "listings/surname_listing.h"
#include "lookup/result_loader.h"
#include "outputs/ranked_transfer.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "store/indexed_file.h"
#include "support/recorder.h"

namespace burs::listings {
namespace {

std::int64_t counted(const std::vector<Band>& bands) {
  return std::accumulate(bands.begin(), bands.end(), std::int64_t{0},
                         [](std::int64_t n, const Band& b) { return n + b.count; });
}

TEST(ScoreBands, TwentyFivePointsUpToTheHighestTotalAndABandBeyondOnlyWhenNeeded) {
  const std::vector<std::int64_t> totals = {0, 24, 25, 49, 50, 849, 850, 861, 862, 2001};
  const std::vector<Band> bands = score_bands(totals);
  ASSERT_EQ(bands.size(), 36u);
  EXPECT_EQ(counted(bands), static_cast<std::int64_t>(totals.size()));
  EXPECT_EQ(bands[0], (Band{0, 24, 2}));
  EXPECT_EQ(bands[1], (Band{25, 49, 2}));
  EXPECT_EQ(bands[2], (Band{50, 74, 1}));
  EXPECT_EQ(bands[33], (Band{825, 849, 1}));
  EXPECT_EQ(bands[34], (Band{850, 861, 2}));
  EXPECT_EQ(bands[35], (Band{862, 2001, 2}));
  EXPECT_EQ(band_label(bands[34]), "850-861");
  EXPECT_EQ(band_label(bands[35]), "862 ve üstü");

  const std::vector<Band> none = score_bands({});
  ASSERT_EQ(none.size(), 35u);
  EXPECT_EQ(none.back(), (Band{850, 861, 0}));
  EXPECT_EQ(counted(none), 0);
}

TEST(CutAt, TheRankthsTotalItsTiesAndWhatTheRankTakesIn) {
  const std::vector<std::int64_t> best_first = {90, 80, 80, 80, 70, 60};
  struct Case {
    std::int64_t rank;
    Cut want;
  };
  const Case cases[] = {
      {1, {1, true, 90, 1, 1}},   // no tie
      {2, {2, true, 80, 3, 4}},   // the first of a tie takes in all of it
      {4, {4, true, 80, 3, 4}},   // the last of it takes in no more
      {5, {5, true, 70, 1, 5}},   // just past it
      {6, {6, true, 60, 1, 6}},   // the last result
      {7, {7, false, 60, 1, 6}},  // more than there are: all of them
      {0, {0, false, 0, 0, 0}},   // none asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    EXPECT_EQ(cut_at(best_first, c.rank), c.want);
  }
  EXPECT_EQ(cut_at({}, 600), (Cut{600, false, 0, 0, 0}));
}

class DistributionTest : public test::ListingTest<DistributionListing, kDistributionListing> {
 protected:
  // The ranking file SSONUC as the ranked transfer writes it, its totals in
  // record order.
  std::vector<std::int64_t> ranking_totals() {
    auto w = ui.open_progress_window("DEGERLENDIRME", 0, 100, 3);
    outputs::RankedTransfer t(p, *w, ui);
    t.opened();
    store::File<RAP> f(store::ranking_file_kind());
    f.set_name("SSONUC.tps");
    std::vector<std::int64_t> out;
    EXPECT_TRUE(f.open());
    RAP r;
    Status s = f.set(store::kRecordOrder, r);
    while (s && (s = f.next(r))) out.push_back(r.TOPLAM);
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  }
};

// 1300 results in groups of 7 with one total each (the 600th and the 1000th
// each inside a group), over three units, and one total past 2000 that the
// ranking leaves out but the listings take first.
TEST_F(DistributionTest, CutsAreTheSurnameListingsLastAndTheRankingFilesThousandth) {
  const char* units[] = {"FEN FAKÜLTESİ", "TIP FAKÜLTESİ", "ZİRAAT FAKÜLTESİ"};
  for (int i = 0; i < 1300; ++i)
    add(100 + i, "Ad", 'S' + std::to_string(10000 + (i * 7919) % 1300), 800 - (i / 7) * 3, units[i % 3], "BÖLÜM");
  add(5, "Elle", "Girilmiş", 2001, "FEN FAKÜLTESİ", "BÖLÜM");

  DistributionListing& d = open();
  EXPECT_EQ(d.results(), 1301);
  EXPECT_EQ(counted(d.bands()), 1301);
  EXPECT_EQ(d.bands().back(), (Band{862, 2001, 1}));

  // The surname listing's 600: the 2001 first, then generated 0 to 598,
  // whose group of 7 (595 to 601) is taken in whole.
  EXPECT_EQ(d.surname_cut(), (Cut{600, true, 800 - 85 * 3, 7, 603}));
  SurnameListing surname(p, *window, ui, target);
  surname.opened();
  const auto& rows = surname.rows();
  ASSERT_FALSE(rows.empty());
  const auto lowest = std::min_element(rows.begin(), rows.end(),
                                       [](const SurnameRow& a, const SurnameRow& b) { return a.total < b.total; });
  EXPECT_EQ(lowest->total, d.surname_cut().total);
  EXPECT_EQ(static_cast<std::int64_t>(rows.size()), d.surname_cut().taken);
  surname.close_event();

  // The ranking's 1000th leaves the 2001 out: generated 999, in the group
  // 994 to 1000.
  EXPECT_EQ(d.ranking_cut(), (Cut{1000, true, 800 - 142 * 3, 7, 1002}));
  const std::vector<std::int64_t> ranking = ranking_totals();
  ASSERT_EQ(ranking.size(), 1000u);
  EXPECT_EQ(ranking.back(), d.ranking_cut().total);

  // The number of scholarships moves the third cut and the units' table.
  for (const std::int64_t n : {std::int64_t{1}, std::int64_t{600}, std::int64_t{1301}, std::int64_t{5000}}) {
    SCOPED_TRACE(n);
    d.set_awards(n);
    EXPECT_EQ(d.awards_cut().rank, n);
    ASSERT_EQ(d.units().size(), 3u);
    std::int64_t results = 0, taken = 0;
    for (const UnitRow& u : d.units()) results += u.results, taken += u.at_or_above;
    EXPECT_EQ(results, 1301);
    EXPECT_EQ(taken, d.awards_cut().taken);
  }
  d.set_awards(1);
  EXPECT_EQ(d.awards_cut(), (Cut{1, true, 2001, 1, 1}));
  EXPECT_EQ(d.units()[0], (UnitRow{"FEN FAKÜLTESİ BÖLÜM", 435, 1, 2001, 800 - 185 * 3}));
  d.set_awards(5000);
  EXPECT_EQ(d.awards_cut(), (Cut{5000, false, 800 - 185 * 3, 5, 1301}));
}

// Counted as they are read, the bands, the cuts and the units' table are
// those of the whole list loaded in the general order: totals cut to
// 0..9999 at both ends, units equal but for their case merged as before.
TEST_F(DistributionTest, TheCountsAreThoseOfTheWholeListSorted) {
  const char* units[] = {"İKTİSAT", "ıktisat", "ÇEVRE", "ŞEHİR", "İKTİSAT"};
  for (int i = 0; i < 900; ++i) {
    const std::int32_t total = i % 10 == 0 ? -i : (i % 10 == 1 ? 9990 + i : 300 + (i * 37) % 500);
    add(1000 + i, "Ad", "Soyad", total, units[i % 5], i % 3 ? "BÖLÜM" : "");
  }
  ASSERT_TRUE(lookup::load_result_queue(p, ui));
  p.SONUCQUE.sort(general_order_less);
  std::vector<std::int64_t> totals;
  std::map<std::string, UnitRow, bool (*)(std::string_view, std::string_view)> by_unit(collate_less);
  for (const SONUCQUE_ENTRY& e : p.SONUCQUE.items()) totals.push_back(e.TOPLAM.number());
  const std::int64_t awards = 137;
  const Cut awards_cut = cut_at(totals, awards);
  for (const SONUCQUE_ENTRY& e : p.SONUCQUE.items()) {
    const std::int64_t t = e.TOPLAM.number();
    UnitRow& u = by_unit[std::string(rtrim(e.RPTKOD.view()))];
    if (u.results == 0) u.highest = u.lowest = t;
    ++u.results;
    if (t >= awards_cut.total) ++u.at_or_above;
    u.highest = std::max(u.highest, t);
    u.lowest = std::min(u.lowest, t);
  }
  std::vector<UnitRow> want_units;
  for (auto& [unit, row] : by_unit) {
    row.unit = to_utf8(unit);
    want_units.push_back(row);
  }
  p.SONUCQUE.clear();

  DistributionListing& d = open();
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
  EXPECT_EQ(d.results(), 900);
  EXPECT_EQ(d.bands(), score_bands(totals));
  EXPECT_EQ(d.surname_cut(), cut_at(totals, kSurnameListingBest));
  d.set_awards(awards);
  EXPECT_EQ(d.awards_cut(), awards_cut);
  EXPECT_EQ(d.units(), want_units);
  d.set_awards(5000);
  EXPECT_EQ(d.awards_cut(), cut_at(totals, 5000));
}

}  // namespace
}  // namespace burs::listings
