#include "listings/surname_listing.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "listings/spreadsheet_steps.h"
#include "lookup/result_load.h"
#include "lookup/result_loader.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "store/indexed_file.h"
#include "ui/progress_step.h"

namespace burs::listings {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 5> kWidths = {
    {{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 50}, {"E1", 5}}};
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kBirimiBolumu, kPuani};

// Rows of a page, the three heading rows included.
constexpr std::int64_t kPageRows = 63;
constexpr std::size_t kNameWidth = 41;

// What an entry is formed from: the rest of each result is not read.
const store::FieldSet& entry_fields() {
  static const store::FieldSet fields(SON::layout(), {"OGRNO", "OGRADI", "OGRSOY", "TOPLAM", "BIRADI", "BOLADI"});
  return fields;
}

}  // namespace

bool surname_order_less(const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b) {
  int c = collate(a.OGRSOY.view(), b.OGRSOY.view());
  if (c == 0) c = collate(a.OGRADI.view(), b.OGRADI.view());
  // Four digits with leading zeros: text order is numeric order.
  if (c == 0) c = -compare_fixed(a.TOPLAM.view(), b.TOPLAM.view());
  if (c == 0) c = compare_fixed(a.OGRNO.view(), b.OGRNO.view());
  return c < 0;
}

SurnameListing::SurnameListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target)
    : SpreadsheetListing(p, window, frontend, target, kSurnameListing.file_stem) {}

void SurnameListing::load() {
  rows_.clear();

  // The result file read best total first (NOTKEY) up to the first result
  // after the 600th that does not tie with it: the selection is every
  // result whose total, as the queue holds it (cut to 0..9999), is at least
  // the 600th best one, whatever the order of equal totals. The rest of the
  // file is not read.
  auto loading = frontend_.open_progress_window("QUEUE DOLDURMA EKRANI", 0, ui::ProgressStep::kCycle, 0);
  ui::ProgressStep progress(*loading);
  progress.reset();
  loading->redraw();
  std::vector<SONUCQUE_ENTRY> best;
  best.reserve(static_cast<std::size_t>(kSurnameListingBest) + 1);
  std::int64_t examined = 0;  // the results handed on, the first one not taken included
  std::int64_t last_total = 0;
  bool ended = false;  // by the user, at a stop prompt
  SONUCQUE_ENTRY entry;
  SON from;
  from.OGRNO.clear();
  from.TOPLAM = std::numeric_limits<std::int32_t>::max();
  const Status s = p_.SONUC.for_each(store::NOTKEY, from, entry_fields(), [&](const SON& son) {
    lookup::form_queue_entry(son, entry);
    ++examined;
    progress.step();
    const std::int64_t total = entry.TOPLAM.number();
    if (examined <= kSurnameListingBest) {
      last_total = total;
    } else if (total != last_total) {
      return false;
    }
    best.push_back(entry);
    ended = p_.end_requested;
    return !ended;
  });
  loading->close();
  if (ended) return;
  // A read that failed part-way ends the selection with what was read.
  if (!s.is(Code::NoRecord) && !s.is(Code::NotOpen) && !s) {
    frontend_.message(lookup::read_failed_text(s, examined));
  }
  read_ = s.is(Code::NoRecord) || s ? Status::ok() : s;

  // The zones count the selection in score order, as the results come.
  p_.GLO.I = 0;
  p_.SONUC1QUE.clear();
  for (const SONUCQUE_ENTRY& e : best) {
    ++p_.GLO.I;
    p_.SONUC1QUE.append(e);
    window_.set_zone(1, std::to_string(p_.GLO.I));
    window_.set_zone(2, std::to_string(e.TOPLAM.number()));
    window_.redraw();
  }
  p_.GLO.I = examined;
  best = {};

  p_.SONUC1QUE.sort(surname_order_less);
  const std::size_t n = p_.SONUC1QUE.count();
  rows_.reserve(n);
  std::string name;
  for (std::size_t k = 0; k < n; ++k) {
    const SONUCQUE_ENTRY& e = p_.SONUC1QUE[k];
    name.assign(e.OGRADI.value());
    name += ' ';
    name += e.OGRSOY.view();
    name.resize(kNameWidth, ' ');
    rows_.push_back({to_utf8(e.OGRNO.view()), to_utf8(name), e.TOPLAM.number(), to_utf8(e.RPTKOD.view())});
    window_.set_zone(1, std::to_string(k + 1));
    window_.set_zone(3, "DÖKÜM");
    window_.redraw();
  }
}

void SurnameListing::clean_up() {
  p_.SONUCQUE.clear();
  rows_ = {};
}

void SurnameListing::build_sheet(sheets::Automation& a) {
  const std::int64_t n = static_cast<std::int64_t>(rows_.size());
  std::int64_t r = 0;

  open_sheet(a);
  set_column_widths(a, kWidths);
  heading_block(a, r, kCaptions);

  // p counts the rows of the current page, its heading included.
  std::int64_t p = 3;
  CellPathBuffer path;
  for (std::int64_t i = 1; i <= n; ++i) {
    const SurnameRow& row = rows_[static_cast<std::size_t>(i - 1)];
    ++r;
    ++p;
    a.set_whole(path.value(r, 1), i);
    a.set_text(path.value(r, 2), row.number);
    a.set_text(path.value(r, 3), row.name);
    a.set_text(path.value(r, 4), row.unit);
    a.set_whole(path.value(r, 5), row.total);
    if (p == kPageRows && i < n) {
      page_break_with_heading(a, r, kCaptions);
      p = 3;
    }
  }

  const std::int64_t last = r;
  a.set_whole(range_path(rect("B", 6, "E", last), "HorizontalAlignment"), 1);
  a.set_text(range_path(rect("A", 1, "E", last), "Font.Name"), "Tahoma");
  a.set_whole(range_path(rect("A", 1, "E", last), "Font.Size"), 10);
  a.set_whole(range_path(rect("A", 1, "E", last), "Borders().LineStyle"), 1);

  finish_sheet(a);
}

}  // namespace burs::listings
