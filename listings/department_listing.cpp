#include "listings/department_listing.h"

#include <array>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "listings/spreadsheet_steps.h"
#include "lookup/result_load.h"
#include "lookup/result_loader.h"
#include "records/cp1254.h"
#include "store/indexed_file.h"

namespace burs::listings {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 5> kWidths = {
    {{"A1", 4}, {"B1", 11}, {"C1", 27}, {"d1", 5}, {"E1", 50}}};
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kPuani, kBirimiBolumu};

// Rows of a page, the three heading rows included.
constexpr std::int64_t kPageRows = 63;

// What an entry is formed from: the rest of each result is not read.
const store::FieldSet& entry_fields() {
  static const store::FieldSet fields(SON::layout(), {"OGRNO", "OGRADI", "OGRSOY", "TOPLAM", "BIRADI", "BOLADI"});
  return fields;
}

}  // namespace

std::string_view department_code(const Pic<11>& number) {
  const std::string_view digits = rtrim(number.view());
  return digits.size() > 4 ? digits.substr(4, 4) : std::string_view();
}

SON unit_pass_start() {
  SON from;
  from.BIRADI.clear();
  from.BOLADI.clear();
  from.TOPLAM = 2000;
  from.OGRNO.clear();
  return from;
}

DepartmentListing::DepartmentListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target)
    : SpreadsheetListing(p, window, frontend, target, kDepartmentListing.file_stem) {}

void DepartmentListing::load() {
  p_.GLO.I = 0;
  p_.SONUCQUE.clear();
  entries_.clear();
  sequence_.clear();
  // Every result read is counted and steps the progress, one the list has
  // no room for too; so is a read that fails (nothing is said of it). A
  // failed read ends the pass; the entries taken so far are listed.
  lookup::ResultLoad load;
  load.key = store::KODKEY;
  load.from = unit_pass_start();
  load.fields = &entry_fields();
  load.take = [&](const SON& son) {
    SONUCQUE_ENTRY& e = p_.SONUCQUE.buf;
    lookup::form_queue_entry(son, e);
    // Results with both names blank never start a count of their own.
    const std::string_view code = department_code(e.OGRNO);
    if (rtrim(e.RPTKOD.view()).empty()) previous_code_ = code;
    if (code != previous_code_) {
      previous_code_ = code;
      running_ = 0;
    }
    ++running_;
    try {
      sequence_.push_back(running_);
      entries_.append(e);
    } catch (const std::bad_alloc&) {
      sequence_.resize(entries_.count());  // one number per entry
      throw;
    }
  };
  load.step = [&] { progress_step(); };
  load.counted = lookup::ResultLoad::Counted::Read;
  load.when_read_fails = lookup::ResultLoad::WhenReadFails::CountedAsRead;
  lookup::run_result_load(p_.SONUC, p_.GLO.I, p_.end_requested, frontend_, load, read_);
}

void DepartmentListing::clean_up() {
  p_.SONUCQUE.clear();
  entries_.clear();
  sequence_ = {};
}

void DepartmentListing::build_sheet(sheets::Automation& a) {
  // The page's counter counts its rows, the heading's included; the first
  // row of a new block is not counted, so a block's first page after the
  // first block holds one data row more than the other pages.
  constexpr PageCount kPages{3, 3, 3, kPageRows};
  // A sheet holds only so many page breaks: the listing goes on on further
  // sheets, each as the first one is laid out, named by its units.
  const std::vector<UnitSheet> plan = plan_unit_sheets(entries_, kPages);
  const std::vector<std::string> names =
      plan.size() > 1 ? unit_sheet_names(entries_, plan) : std::vector<std::string>();
  std::int64_t p = kPages.first;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    const auto sheet = static_cast<std::int64_t>(k) + 1;
    const std::int64_t n = static_cast<std::int64_t>(plan[k].end - plan[k].first);
    std::int64_t r = 0;

    open_unit_sheet(a, sheet, names, kWidths);
    a.set_whole(range_path(rect("B", 6, "E", n + 3), "HorizontalAlignment", sheet), 1);
    heading_block(a, r, kCaptions, sheet);

    CellPathBuffer path(sheet);
    const std::int64_t last = write_unit_blocks(a, r, entries_, plan[k], sheet, kCaptions, kPages, p,
                                                [&](std::size_t i, std::int64_t row, std::int64_t) {
                                                  const SONUCQUE_ENTRY& e = entries_.at(i);
                                                  a.set_whole(path.value(row, 1), sequence_[i]);
                                                  a.set_text(path.value(row, 2), to_utf8(e.OGRNO.view()));
                                                  a.set_text(path.value(row, 3), display_name(e));
                                                  a.set_text(path.value(row, 4), to_utf8(e.TOPLAM.view()));
                                                  a.set_text(path.value(row, 5), to_utf8(e.RPTKOD.view()));
                                                  a.set_whole(cell_font_size_path(row, 5, sheet), 8);
                                                });
    a.set_text(range_path(rect("A", 1, "E", last), "Font.Name", sheet), "Tahoma");
    a.set_whole(range_path(rect("E", 4, "E", last), "WrapText", sheet), 1);
    a.set_whole(range_path(rect("A", 4, "E", last), "VerticalAlignment", sheet), 2);
    a.set_whole(range_path(rect("A", 1, "D", last), "Font.Size", sheet), 10);
    // Column E of the later heading blocks keeps the default size.
    a.set_whole(range_path("E1:E3", "Font.Size", sheet), 10);
    a.set_whole(range_path(rect("A", 1, "E", last), "Borders().LineStyle", sheet), 1);

    finish_sheet(a, sheet);
  }
}

}  // namespace burs::listings
