/*
 * Tallies results by total and by unit text, derives score bands and cut lines from those tallies,
 * and renders them as tab-separated text or a two-sheet workbook. load() must run first: it fills
 * by_total_, results_ and by_unit_ in one pass, then works out the bands and the two fixed cuts,
 * and ends in set_awards(). set_awards() can be called again for another number, since it needs
 * the kept tallies and no new read. text() and build_sheet() format what those two left behind.
 * The free functions score_bands, cut_at and cut_at_total apply the same rules to a plain list of
 * totals, so a change to a rule has to be made in both forms.
 */
#include "listings/distribution.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "listings/spreadsheet_steps.h"
#include "listings/surname_listing.h"
#include "lookup/result_loader.h"
#include "outputs/ranked_transfer.h"
#include "records/best_answers.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "sheets/property_path.h"
#include "sheets/workbook.h"

namespace burs::listings {

namespace {

constexpr std::int64_t kHighest = kHighestScoringTotal;
// The alignment codes of the spreadsheet.
constexpr int kCentre = 3;
constexpr int kLeft = 2;

// The bands, then a column per cut holding its total in the row of its band.
constexpr std::array<std::pair<std::string_view, int>, 7> kBandWidths = {
    {{"A1", 14}, {"B1", 8}, {"C1", 8}, {"D1", 12}, {"E1", 14}, {"F1", 14}, {"G1", 14}}};
constexpr std::array<std::pair<std::string_view, int>, 5> kUnitWidths = {
    {{"A1", 50}, {"B1", 9}, {"C1", 13}, {"D1", 10}, {"E1", 10}}};
constexpr std::array<std::string_view, 5> kUnitCaptions = {kBirimiBolumu, "Sonuç", "Kesimde ve Üstünde", "En Yüksek",
                                                           "En Düşük"};

// The cuts as the sheet and the batch tool name them.
constexpr std::string_view kCutNames[] = {"İSİM DÖKÜM", "SSONUC", "Burs sayısı"};

// Rows of the bands' sheet: the three title rows, the captions, the bands.
constexpr std::int64_t kCaptionRow = 4;

std::string rank_text(const Cut& c) { return std::to_string(c.rank) + ". sonuç"; }

// The heading of a sheet: the two titles and `line`, each merged over A to E
// and centred, then the caption row; all printed at the top of every page.
// Returns the caption row.
std::int64_t heading(sheets::Automation& a, std::int64_t sheet, std::string_view line,
                     std::span<const std::pair<std::string_view, int>> widths,
                     std::span<const std::string_view> captions) {
  std::int64_t row = 0;
  const std::string_view titles[] = {kTitle1, kTitle2, line};
  // The merged titles reach as far as the captions do: five captions give column E, the seven of
  // the bands' sheet give G.
  const std::string last_column = sheets::column_name(static_cast<std::uint32_t>(captions.size()));
  title_rows(a, row, last_column, titles, sheet);
  set_column_widths(a, widths, sheet);
  // The captions go right below the title rows. The bands' sheet anchors its chart by kCaptionRow,
  // so another title row means changing that constant too.
  ++row;
  format_caption_row(a, row, kCentre, sheet);
  for (std::size_t c = 0; c < captions.size(); ++c)
    a.set_text(cell_path(row, static_cast<std::int64_t>(c) + 1, sheet), captions[c]);
  print_title_rows(a, row, sheet);
  return row;
}

// The look of a table's rows (A to `last_column`), and the page:
// landscape, one page.
void table_look(sheets::Automation& a, std::int64_t sheet, std::string_view last_column, std::int64_t first,
                std::int64_t last) {
  a.set_text(range_path(rect("A", 1, last_column, last), "Font.Name", sheet), "Tahoma");
  a.set_whole(range_path(rect("A", 1, last_column, last), "Font.Size", sheet), 10);
  // The border starts at first - 1 to take in the caption row. An empty table arrives with last ==
  // first - 1 and gets no border.
  if (last >= first) a.set_whole(range_path(rect("A", first - 1, last_column, last), "Borders().LineStyle", sheet), 1);
  const std::string page = sheet_path(sheet) + "PageSetup().";
  a.set_whole(page + "Orientation", 2);
  a.set_whole(page + "FitToPagesWide", 1);
  a.set_whole(page + "FitToPagesTall", 1);
}

}  // namespace

std::vector<Band> score_bands(std::span<const std::int64_t> totals) {
  std::vector<Band> bands;
  // With a highest total of 861 this gives 35 bands, the last one cut short by min: 850-861
  // instead of 850-874.
  for (std::int64_t low = 0; low <= kHighest; low += kBandWidth)
    bands.push_back({low, std::min(low + kBandWidth - 1, kHighest), 0});
  Band beyond{kHighest + 1, kHighest + 1, 0};
  for (const std::int64_t t : totals) {
    if (t > kHighest) {
      ++beyond.count;
      beyond.high = std::max(beyond.high, t);
    } else {
      // Bands start at 0 and are equally wide, so the division gives the index: 512 / 25 = 20, the
      // band 500-524. A negative total is counted in the first band.
      ++bands[static_cast<std::size_t>(std::max<std::int64_t>(t, 0) / kBandWidth)].count;
    }
  }
  // Added last so that the indexes used above stay those of the regular bands; its upper end is
  // the highest total met.
  if (beyond.count > 0) bands.push_back(beyond);
  return bands;
}

std::string band_label(const Band& b) {
  if (b.low > kHighest) return std::to_string(b.low) + " ve üstü";
  return std::to_string(b.low) + "-" + std::to_string(b.high);
}

// Looks at every total, so the result doesn't depend on the order of best_first; the order matters
// only to cut_at, which picks the total by position.
Cut cut_at_total(std::span<const std::int64_t> best_first, std::int64_t rank, std::int64_t total, bool reached) {
  Cut c{rank, reached, total, 0, 0};
  for (const std::int64_t t : best_first) {
    if (t == total) ++c.tied;
    if (t >= total) ++c.taken;
  }
  return c;
}

Cut cut_at(std::span<const std::int64_t> best_first, std::int64_t rank) {
  if (best_first.empty() || rank < 1) return Cut{rank};
  const bool reached = rank <= static_cast<std::int64_t>(best_first.size());
  // With fewer results than rank the line falls at the lowest total, so every result is taken in.
  const std::int64_t total = reached ? best_first[static_cast<std::size_t>(rank - 1)] : best_first.back();
  return cut_at_total(best_first, rank, total, reached);
}

namespace {

// The totals a queue entry can hold.
constexpr std::size_t kQueueTotals = 10000;

// score_bands, cut_at_total and cut_at over counts per total (the index).
std::vector<Band> bands_of(const std::vector<std::int64_t>& by_total) {
  // An empty list yields the regular bands with zero counts, which keeps their limits defined in
  // one place.
  std::vector<Band> bands = score_bands({});
  Band beyond{kHighest + 1, kHighest + 1, 0};
  for (std::size_t i = 0; i < by_total.size(); ++i) {
    const auto t = static_cast<std::int64_t>(i);
    const std::int64_t k = by_total[i];
    if (k == 0) continue;
    if (t > kHighest) {
      beyond.count += k;
      beyond.high = std::max(beyond.high, t);
    } else {
      bands[static_cast<std::size_t>(t / kBandWidth)].count += k;
    }
  }
  if (beyond.count > 0) bands.push_back(beyond);
  return bands;
}

// The total is passed in, not looked up, because the ranking's cut takes it from the result file
// while tied and taken still come from these tallies.
Cut cut_in_at(const std::vector<std::int64_t>& by_total, std::int64_t rank, std::int64_t total, bool reached) {
  Cut c{rank, reached, total, 0, 0};
  for (std::size_t i = 0; i < by_total.size(); ++i) {
    const auto t = static_cast<std::int64_t>(i);
    if (t == total) c.tied += by_total[i];
    if (t >= total) c.taken += by_total[i];
  }
  return c;
}

// Finds the rank-th best without a sorted list by adding up counts from the highest total down.
// With 2 results at 500 and 3 at 480, rank 4 sees 2, then 5, and stops at 480: 3 tied, 5 taken.
// For rank 9 nothing stops the walk, so total ends as the lowest one present, 480.
Cut cut_in(const std::vector<std::int64_t>& by_total, std::int64_t results, std::int64_t rank) {
  if (results == 0 || rank < 1) return Cut{rank};
  const bool reached = rank <= results;
  std::int64_t total = 0, seen = 0;
  // Best first: the rank-th's total, or the lowest one there is.
  for (std::size_t i = by_total.size(); i-- > 0;) {
    // Totals nobody holds are skipped, or a rank out of reach would end at 0 instead of the lowest
    // total held.
    if (by_total[i] == 0) continue;
    seen += by_total[i];
    total = static_cast<std::int64_t>(i);
    if (reached && seen >= rank) break;
  }
  return cut_in_at(by_total, rank, total, reached);
}

}  // namespace

// The map's comparator is a function pointer, so it has to be given here: a default-constructed
// one would be null and be called on the first insertions.
DistributionListing::DistributionListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target)
    : SpreadsheetListing(p, window, frontend, target, kDistributionListing.file_stem), by_unit_(collate_less) {}

void DistributionListing::load() {
  clear_counts();
  // The list stays empty, as it was left when the results were loaded into
  // it and emptied again.
  p_.SONUCQUE.clear();
  // clear_counts() leaves by_total_ without elements, so it is sized here before the pass. The
  // total is used as the index and must lie in 0 to 9999.
  by_total_.assign(kQueueTotals, 0);
  std::string unit;
  // By number, as the result queue loader reads them: a read that fails
  // part-way leaves the same results counted.
  const bool went_on = lookup::walk_results_in_order(
      p_, frontend_, lookup::SortColumn::Number,
      [&](const SONUCQUE_ENTRY& e) {
        const std::int64_t t = e.TOPLAM.number();
        ++by_total_[static_cast<std::size_t>(t)];
        ++results_;
        unit.assign(rtrim(e.RPTKOD.view()));
        // Creates the unit and the total on first sight, so a unit in the map has at least one
        // total. Unit texts that collate_less finds equivalent share one entry.
        ++by_unit_[unit][t];
      },
      &read_);
  // A pass that was not carried through leaves no partial tallies, and the bands, cuts and window
  // are not updated from it.
  if (!went_on) {
    clear_counts();
    return;
  }
  bands_ = bands_of(by_total_);
  surname_ = cut_in(by_total_, results_, kSurnameListingBest);

  // The ranking's 1000th as the ranked transfer reads the result file.
  std::int64_t seen = 0, last = 0;
  // The walk stops once kRankingLimit results have been seen, so last is that result's total, or
  // the final one's when there are fewer.
  const Status s = outputs::for_each_ranked(p_.SONUC, [&](const SON& son) {
    ++seen;
    last = son.TOPLAM;
    return seen < outputs::kRankingLimit;
  });
  ranking_ = seen > 0 ? cut_in_at(by_total_, outputs::kRankingLimit, last, seen == outputs::kRankingLimit)
                      : Cut{outputs::kRankingLimit};
  // The first failure is kept: this status replaces read_ only if the earlier pass went well.
  // Running out of records or a file that is not open does not count as a failed read.
  if (read_ && !s && !s.is(Code::NoRecord) && !s.is(Code::NotOpen)) read_ = s;

  // Passes the number already asked for, so a reload keeps the user's choice. It has to follow the
  // counting, as both the cut and the unit rows come from the tallies.
  set_awards(awards_.rank);
  window_.set_zone(1, std::to_string(results()));
  window_.redraw();
}

// Touches the tallies only; bands_, the cuts and units_ keep their last values.
void DistributionListing::clear_counts() {
  by_total_ = {};
  results_ = 0;
  by_unit_.clear();
}

void DistributionListing::clean_up() {
  p_.SONUCQUE.clear();
  clear_counts();
}

void DistributionListing::set_awards(std::int64_t n) {
  awards_ = cut_in(by_total_, results_, n);
  units_.clear();
  for (const auto& [unit, counts] : by_unit_) {
    UnitRow u;
    u.unit = to_utf8(unit);
    // The inner map is ordered by total, so its last key is the highest and its first the lowest.
    u.highest = counts.rbegin()->first;
    u.lowest = counts.begin()->first;
    for (const auto& [t, k] : counts) {
      u.results += k;
      // Without the check on taken, an empty cut with its total of 0 would count every result as
      // standing at or above it.
      if (awards_.taken > 0 && t >= awards_.total) u.at_or_above += k;
    }
    units_.push_back(std::move(u));
  }
}

std::string DistributionListing::cut_text(const Cut& c) {
  if (c.taken == 0) return std::to_string(c.rank) + " burs: sonuç yok.";
  std::string s =
      c.reached ? rank_text(c) + " " + std::to_string(c.total) + " puan"
                : "Sonuç " + std::to_string(c.rank) + " taneden az; sonuncusu " + std::to_string(c.total) + " puan";
  s += "; bu puanda " + std::to_string(c.tied) + " sonuç eşit, " + std::to_string(c.rank) + " burs " +
       std::to_string(c.taken) + " kişi demek.";
  return s;
}

std::string DistributionListing::text() const {
  std::string out = "Puan aralığı\tAlt\tÜst\tSonuç sayısı\n";
  for (const Band& b : bands_)
    out += band_label(b) + '\t' + std::to_string(b.low) + '\t' + std::to_string(b.high) + '\t' +
           std::to_string(b.count) + '\n';
  out += "\nKesim\tSıra\tPuan\tEşit\tKesimde ve üstünde\n";
  // The order must match kCutNames, which is indexed by the same k; the bands' sheet relies on
  // this too.
  const Cut* cuts[] = {&surname_, &ranking_, &awards_};
  for (std::size_t k = 0; k < std::size(cuts); ++k) {
    const Cut* c = cuts[k];
    out += std::string(kCutNames[k]) + '\t' + std::to_string(c->rank) + '\t' + std::to_string(c->total) + '\t' +
           std::to_string(c->tied) + '\t' + std::to_string(c->taken) + '\n';
  }
  out += "\nBirimi/Bölümü\tSonuç\tKesimde ve üstünde\tEn yüksek\tEn düşük\n";
  for (const UnitRow& u : units_) {
    std::string unit = u.unit;
    // A tab or newline inside a unit text would break the line into wrong columns. The cast keeps
    // UTF-8 bytes from 0x80 up from comparing as negative where char is signed, which would blank
    // Turkish letters.
    for (char& ch : unit)
      if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    out += unit + '\t' + std::to_string(u.results) + '\t' + std::to_string(u.at_or_above) + '\t' +
           std::to_string(u.highest) + '\t' + std::to_string(u.lowest) + '\n';
  }
  return out;
}

void DistributionListing::build_sheet(sheets::Automation& a) {
  open_sheet(a);
  name_sheet(a, 1, "DAĞILIM");
  build_bands_sheet(a);
  finish_sheet(a, 1);
  add_sheet(a, 2, "BİRİMLER");
  build_units_sheet(a);
  finish_sheet(a, 2);
}

void DistributionListing::build_bands_sheet(sheets::Automation& a) {
  const Cut* cuts[] = {&surname_, &ranking_, &awards_};
  // Holds the composed captions in named strings because the array below only views them, and they
  // must live until heading() has written them.
  const std::string captions_text[] = {rank_text(surname_) + " (" + std::string(kSurnameListing.caption) + ")",
                                       rank_text(ranking_) + " (SSONUC)", std::to_string(awards_.rank) + " burs"};
  const std::string_view captions[] = {"Puan Aralığı",   "Alt",           "Üst", "Sonuç Sayısı", captions_text[0],
                                       captions_text[1], captions_text[2]};
  std::int64_t row = heading(a, 1, "PUAN DAĞILIMI (" + std::to_string(results()) + " sonuç)", kBandWidths, captions);
  const std::int64_t first = row + 1;
  CellPathBuffer path;
  for (const Band& b : bands_) {
    ++row;
    a.set_text(path.value(row, 1), band_label(b));
    a.set_whole(path.value(row, 2), b.low);
    a.set_whole(path.value(row, 3), b.high);
    a.set_whole(path.value(row, 4), b.count);
    // Each cut's total in the row of the band it falls in.
    for (std::size_t k = 0; k < std::size(cuts); ++k) {
      const Cut& c = *cuts[k];
      // Exactly one band holds a valid cut's total, since the extra band covers those above the
      // highest: 512 is written in the row of 500-524. A cut that takes in nobody leaves its
      // column blank.
      if (c.taken > 0 && b.low <= c.total && c.total <= b.high)
        a.set_whole(path.value(row, static_cast<std::int64_t>(k) + 5), c.total);
    }
  }
  const std::int64_t last = row;
  a.set_whole(range_path(rect("A", first, "G", last), "HorizontalAlignment"), kCentre);
  table_look(a, 1, "G", first, last);
  // The three cuts in words below the bands, each on two lines.
  ++row;
  for (std::size_t k = 0; k < std::size(cuts); ++k) {
    ++row;
    a.set_whole(range_path(rect("A", row, "G", row), "MergeCells"), 1);
    a.set_whole(range_path(rect("A", row, "G", row), "WrapText"), 1);
    // The height is set by hand because a spreadsheet does not fit a row to wrapped text in merged
    // cells.
    a.set_real(range_path(row_range(row), "RowHeight"), 2 * sheets::kStandardRowHeight);
    a.set_text(cell_path(row, 1), std::string(kCutNames[k]) + ": " + cut_text(*cuts[k]));
  }
  // The text starts at last + 2, one blank row below the table: with bands in rows 5 to 39 it
  // fills rows 41 to 43.
  a.set_whole(range_path(rect("A", last + 2, "G", row), "HorizontalAlignment"), kLeft);
  a.set_text(range_path(rect("A", last + 2, "G", row), "Font.Name"), "Tahoma");
  a.set_whole(range_path(rect("A", last + 2, "G", row), "Font.Size"), 10);

  // The chart beside the bands, its series the band cells themselves.
  const std::string chart = sheet_path(1) + "ChartObjects(1).";
  a.set_text(chart + "TopLeftCell", 'I' + std::to_string(kCaptionRow));
  a.set_whole(chart + "Width", 460);
  a.set_whole(chart + "Height", 380);
  a.set_whole(chart + "Chart.ChartType", 51);
  a.set_whole(chart + "Chart.HasLegend", 0);
  a.set_text(chart + "Chart.ChartTitle.Text", "Puanların dağılımı");
  a.set_text(chart + "Chart.Axes(1).AxisTitle.Text", "Puan aralığı");
  a.set_text(chart + "Chart.Axes(2).AxisTitle.Text", "Sonuç sayısı");
  a.set_text(chart + "Chart.SeriesCollection(1).Name", "Sonuç sayısı");
  // Absolute references to the count column, such as $D$5:$D$39; the labels below must span the
  // same rows so that each count meets its band.
  a.set_text(chart + "Chart.SeriesCollection(1).Values", "$D$" + std::to_string(first) + ":$D$" + std::to_string(last));
  a.set_text(chart + "Chart.SeriesCollection(1).XValues",
             "$A$" + std::to_string(first) + ":$A$" + std::to_string(last));
}

void DistributionListing::build_units_sheet(sheets::Automation& a) {
  const std::string line =
      "BİRİMLERE GÖRE: " + std::to_string(awards_.rank) + " burs, kesim " + std::to_string(awards_.total) + " puan";
  std::int64_t row = heading(a, 2, line, kUnitWidths, kUnitCaptions);
  const std::int64_t first = row + 1;
  CellPathBuffer path(2);
  for (const UnitRow& u : units_) {
    ++row;
    a.set_text(path.value(row, 1), u.unit);
    a.set_whole(path.value(row, 2), u.results);
    a.set_whole(path.value(row, 3), u.at_or_above);
    a.set_whole(path.value(row, 4), u.highest);
    a.set_whole(path.value(row, 5), u.lowest);
  }
  // With no units, row is still the caption row and the range would run backwards, so it is
  // skipped.
  if (row >= first) a.set_whole(range_path(rect("B", first, "E", row), "HorizontalAlignment", 2), kCentre);
  table_look(a, 2, "E", first, row);
}

}  // namespace burs::listings
