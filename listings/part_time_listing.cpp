#include "listings/part_time_listing.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listings/department_listing.h"
#include "listings/spreadsheet_steps.h"
#include "lookup/result_load.h"
#include "lookup/result_loader.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "store/indexed_file.h"

namespace burs::listings {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 5> kWidths = {
    {{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 49}, {"E1", 5}}};
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kBirimiBolumu, kPuani};

// The page count at which a page is full: two more than its 61 data rows.
constexpr std::int64_t kPageFull = 63;

// The days a result is told part-time by and what its entry is formed from:
// the rest of each result is not read.
const store::FieldSet& read_fields() {
  static const store::FieldSet fields(SON::layout(), {"CGUN1", "CGUN2", "CGUN3", "CGUN4", "CGUN5", "OGRNO", "OGRADI",
                                                      "OGRSOY", "TOPLAM", "BIRADI", "BOLADI"});
  return fields;
}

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
  entries_.clear();
  // Every part-time result read is counted and steps the progress, one the
  // list has no room for too. A read that fails part-way ends the pass and
  // is said; the entries taken so far are listed.
  lookup::ResultLoad load;
  load.key = store::KODKEY;
  load.from = unit_pass_start();
  load.fields = &read_fields();
  load.wanted = is_part_time;
  load.take = [&](const SON& son) {
    lookup::form_queue_entry(son, p_.SONUCQUE.buf);
    entries_.append(p_.SONUCQUE.buf);
  };
  load.step = [&] { progress_step(); };
  load.counted = lookup::ResultLoad::Counted::Read;
  lookup::run_result_load(p_.SONUC, p_.GLO.I, p_.end_requested, frontend_, load, read_);
}

void PartTimeListing::clean_up() {
  p_.SONUCQUE.clear();
  entries_.clear();
}

void PartTimeListing::build_sheet(sheets::Automation& a) {
  // The page's counter is two more than the data rows written on the
  // current page of the current block; column 1 shows it less 2, as the real
  // number it is.
  constexpr PageCount kPages{2, 3, 2, kPageFull};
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
    // From row 1: the title rows too, whose column A the heading then centres.
    a.set_whole(range_path(rect("B", 1, "E", n + 3), "HorizontalAlignment", sheet), 1);
    heading_block(a, r, kCaptions, sheet);

    CellPathBuffer path(sheet);
    const std::int64_t last = write_unit_blocks(a, r, entries_, plan[k], sheet, kCaptions, kPages, p,
                                                [&](std::size_t i, std::int64_t row, std::int64_t page) {
                                                  const SONUCQUE_ENTRY& e = entries_.at(i);
                                                  a.set_real(path.value(row, 1), static_cast<double>(page - 2));
                                                  a.set_text(path.value(row, 2), to_utf8(e.OGRNO.view()));
                                                  a.set_text(path.value(row, 3), display_name(e));
                                                  a.set_text(path.value(row, 4), to_utf8(e.RPTKOD.view()));
                                                  a.set_text(path.value(row, 5), to_utf8(e.TOPLAM.view()));
                                                });
    a.set_text(range_path(rect("A", 1, "E", last), "Font.Name", sheet), "Tahoma");
    a.set_whole(range_path(rect("A", 1, "E", last), "Font.Size", sheet), 10);
    a.set_whole(range_path(rect("A", 4, "E", last), "Borders().LineStyle", sheet), 1);

    finish_sheet(a, sheet);
  }
}

}  // namespace burs::listings
