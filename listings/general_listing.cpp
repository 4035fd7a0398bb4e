#include "listings/general_listing.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "listings/spreadsheet_steps.h"
#include "lookup/result_loader.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "records/fields.h"

namespace burs::listings {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 5> kWidths = {
    {{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 5}, {"E1", 50}}};
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kPuani, kBirimiBolumu};

}  // namespace

bool general_order_less(const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b) {
  // The total is held as four digits with leading zeros: its text order is
  // its numeric order.
  int c = -compare_fixed(a.TOPLAM.view(), b.TOPLAM.view());
  if (c == 0) c = collate(a.OGRSOY.view(), b.OGRSOY.view());
  if (c == 0) c = collate(a.OGRADI.view(), b.OGRADI.view());
  if (c == 0) c = compare_fixed(a.OGRNO.view(), b.OGRNO.view());
  return c < 0;
}

GeneralListing::GeneralListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target)
    : SpreadsheetListing(p, window, frontend, target, kGeneralListing.file_stem) {}

void GeneralListing::load() {
  rows_ = 0;
  if (!lookup::load_result_queue(p_, frontend_, &read_)) return;
  p_.GLO.I = 0;
  p_.SONUCQUE.sort(general_order_less);
  rows_ = static_cast<std::int64_t>(p_.SONUCQUE.count());
  window_.set_zone(1, std::to_string(rows_));
  window_.redraw();
}

void GeneralListing::clean_up() {
  p_.SONUCQUE.clear();
  rows_ = 0;
}

void GeneralListing::build_sheet(sheets::Automation& a) {
  const std::int64_t n = static_cast<std::int64_t>(p_.SONUCQUE.count());
  const std::int64_t last = n + 3;

  open_sheet_with_fixed_heading(a, kWidths, 3);

  a.set_whole(range_path(rect("E", 4, "E", last), "WrapText"), 1);
  a.set_whole(range_path(rect("A", 4, "E", last), "VerticalAlignment"), 2);
  for (std::size_t c = 0; c < kCaptions.size(); ++c)
    a.set_text(cell_path(3, static_cast<std::int64_t>(c) + 1), kCaptions[c]);
  // Rows 4 and 5 keep the default horizontal alignment.
  a.set_whole(range_path(rect("B", 6, "E", last), "HorizontalAlignment"), 1);
  a.set_text(range_path(rect("A", 1, "E", last), "Font.Name"), "Tahoma");
  a.set_whole(range_path(rect("A", 1, "D", last), "Font.Size"), 10);
  a.set_whole(range_path("E1:E3", "Font.Size"), 10);
  a.set_whole(range_path(rect("E", 4, "E", last), "Font.Size"), 8);
  a.set_whole(range_path(rect("A", 4, "E", last), "Borders().LineStyle"), 1);

  CellPathBuffer path;
  for (std::int64_t i = 0; i < n; ++i) {
    const SONUCQUE_ENTRY& e = p_.SONUCQUE[static_cast<std::size_t>(i)];
    const std::int64_t r = i + 4;
    a.set_whole(path.value(r, 1), i + 1);
    a.set_text(path.value(r, 2), to_utf8(e.OGRNO.view()));
    a.set_text(path.value(r, 3), display_name(e));
    a.set_text(path.value(r, 4), to_utf8(e.TOPLAM.view()));
    // The unit text as the queue holds it, trailing spaces and all.
    a.set_text(path.value(r, 5), to_utf8(e.RPTKOD.view()));
  }

  finish_sheet(a);
}

}  // namespace burs::listings
