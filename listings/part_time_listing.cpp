#include "listings/part_time_listing.h"

#include <array>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "listings/department_listing.h"
#include "listings/spreadsheet_steps.h"
#include "lookup/result_loader.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "ui/stop_prompt.h"

namespace burs::listings {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 5> kWidths = {
    {{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 49}, {"E1", 5}}};
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kBirimiBolumu, kPuani};

// The page count at which a page is full: two more than its 61 data rows.
constexpr std::int64_t kPageFull = 63;

}  // namespace

bool is_part_time(const SON& son) {
  for (const std::string_view day :
       {son.CGUN1.view(), son.CGUN2.view(), son.CGUN3.view(), son.CGUN4.view(), son.CGUN5.view()}) {
    if (day[0] != ' ') return true;
  }
  return false;
}

PartTimeListing::PartTimeListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target)
    : SpreadsheetListing(p, window, frontend, target, kPartTimeListing.file_stem) {}

void PartTimeListing::load() {
  p_.GLO.I = 0;
  p_.SONUCQUE.clear();
  Status s = start_unit_pass(p_);
  const bool positioned = s.is_ok();
  while (s) {
    s = p_.SONUC.next(p_.son);
    if (!s) break;
    if (!is_part_time(p_.son)) continue;
    ++p_.GLO.I;
    lookup::form_queue_entry(p_.son, p_.SONUCQUE.buf);
    bool appended = true;
    try {
      p_.SONUCQUE.append();
    } catch (const std::bad_alloc&) {
      appended = false;
    }
    if (!appended) {
      stop_prompt(p_, frontend_, kQueueFullText);
      if (p_.end_requested) return;
    }
    progress_step();
  }
  read_ = s.is(Code::NoRecord) ? Status::ok() : s;
  // A file that is not open has been reported when it failed to open; one
  // that fails part-way must not pass for a short one.
  if (!read_ && (positioned || !s.is(Code::NotOpen))) {
    frontend_.message("SONUÇ DOSYASI OKUNAMADI...: " + with_file(s) + ". Listede yalnız okunabilen " +
                      std::to_string(p_.SONUCQUE.count()) + " sonuç var.");
  }
}

void PartTimeListing::clean_up() { p_.SONUCQUE.clear(); }

void PartTimeListing::build_sheet(sheets::Automation& a) {
  const std::int64_t n = static_cast<std::int64_t>(p_.SONUCQUE.count());
  std::int64_t r = 0;

  open_sheet(a);
  set_column_widths(a, kWidths);
  // From row 1: the title rows too, whose column A the heading then centres.
  a.set_whole(range_path(rect("B", 1, "E", n + 3), "HorizontalAlignment"), 1);
  heading_block(a, r, kCaptions);

  // p is two more than the data rows written on the current page of the
  // current block; column 1 shows p - 2, as the real number p holds.
  std::int64_t p = 2;
  bool first = true;
  std::string_view previous;
  CellPathBuffer path;
  std::string name;
  for (std::int64_t i = 1; i <= n; ++i) {
    const SONUCQUE_ENTRY& e = p_.SONUCQUE[static_cast<std::size_t>(i - 1)];
    const std::string_view unit = rtrim(e.RPTKOD.view());
    if (first) {
      previous = unit;
      first = false;
    }
    if (unit != previous) {
      previous = unit;
      page_break_with_heading(a, r, kCaptions);
      p = 3;
      ++r;
    } else {
      ++r;
      ++p;
    }
    a.set_real(path.value(r, 1), static_cast<double>(p - 2));
    a.set_text(path.value(r, 2), to_utf8(e.OGRNO.view()));
    name = to_utf8(e.OGRADI.value());
    name += ' ';
    name += to_utf8(e.OGRSOY.value());
    a.set_text(path.value(r, 3), name);
    a.set_text(path.value(r, 4), to_utf8(e.RPTKOD.view()));
    a.set_text(path.value(r, 5), to_utf8(e.TOPLAM.view()));
    // A full page breaks before the next entry, unless that entry starts a
    // new block, which breaks anyway: never a page with a heading alone.
    if (p == kPageFull && i < n && rtrim(p_.SONUCQUE[static_cast<std::size_t>(i)].RPTKOD.view()) == unit) {
      page_break_with_heading(a, r, kCaptions);
      p = 2;
    }
  }

  const std::int64_t last = r;
  a.set_text(range_path(rect("A", 1, "E", last), "Font.Name"), "Tahoma");
  a.set_whole(range_path(rect("A", 1, "E", last), "Font.Size"), 10);
  a.set_whole(range_path(rect("A", 4, "E", last), "Borders().LineStyle"), 1);

  finish_sheet(a);
}

}  // namespace burs::listings
