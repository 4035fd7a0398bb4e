#include "listings/surname_listing.h"

#include <array>
#include <string_view>
#include <utility>

#include "listings/general_listing.h"
#include "listings/spreadsheet_steps.h"
#include "lookup/result_loader.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "records/fields.h"

namespace burs::listings {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 5> kWidths = {
    {{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 50}, {"E1", 5}}};
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kBirimiBolumu, kPuani};

// Rows of a page, the three heading rows included.
constexpr std::int64_t kPageRows = 63;
constexpr std::size_t kNameWidth = 41;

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
  if (!lookup::load_result_queue(p_, frontend_, &read_)) return;

  // The best totals: the first 600 of the score order, then every entry
  // that ties with the 600th.
  p_.GLO.I = 0;
  std::int64_t last_total = 0;
  p_.SONUCQUE.sort(general_order_less);
  p_.SONUC1QUE.clear();
  const std::size_t count = p_.SONUCQUE.count();
  for (std::size_t k = 0; k < count; ++k) {
    const SONUCQUE_ENTRY& e = p_.SONUCQUE[k];
    ++p_.GLO.I;
    const std::int64_t total = e.TOPLAM.number();
    if (p_.GLO.I <= kSurnameListingBest) {
      last_total = total;
    } else if (total != last_total) {
      break;
    }
    p_.SONUC1QUE.append(e);
    window_.set_zone(1, std::to_string(p_.GLO.I));
    window_.set_zone(2, std::to_string(last_total));
    window_.redraw();
  }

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
