#include "lookup/result_loader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "lookup/result_load.h"
#include "store/indexed_file.h"
#include "ui/progress_step.h"

namespace burs::lookup {

void form_person_fields(const SON& son, SONUCQUE_ENTRY& entry) {
  entry.OGRNO.set_number(son.OGRNO.number());
  entry.OGRADI = son.OGRADI.view();  // cut at 15 by the field
  entry.OGRSOY = son.OGRSOY.view();
  // A total outside 0..9999 cannot be written in four digits; the nearest
  // one that can keeps the score order of the list right.
  entry.TOPLAM.set_number(std::clamp<std::int64_t>(son.TOPLAM, 0, 9999));
}

void form_queue_entry(const SON& son, SONUCQUE_ENTRY& entry) {
  form_person_fields(son, entry);
  entry.RPTKOD = unit_text(son.BIRADI.view(), son.BOLADI.view());
}

namespace {

// What a list entry is formed from: the rest of each result is not read.
const store::FieldSet& list_fields() {
  static const store::FieldSet fields(SON::layout(), {"OGRNO", "OGRADI", "OGRSOY", "TOPLAM", "BIRADI", "BOLADI"});
  return fields;
}

}  // namespace

bool has_key_order(SortColumn column) { return column == SortColumn::Number || column == SortColumn::Score; }

bool walk_results_in_order(Program& p, ui::Frontend& ui, SortColumn column,
                           const std::function<void(const SONUCQUE_ENTRY&)>& each, Status* read) {
  if (!has_key_order(column)) throw std::logic_error("walk_results_in_order: a column without a key order");
  auto window = ui.open_progress_window("QUEUE DOLDURMA EKRANI", 0, ui::ProgressStep::kCycle, 0);
  ui::ProgressStep progress(*window);
  progress.reset();
  window->redraw();

  // By score the key gives the totals best first; the entries of one score
  // (as the list holds it, cut to 0..9999) wait here until the next score
  // comes, then go on in number order. By number the key is the order.
  const bool by_score = column == SortColumn::Score;
  std::vector<SONUCQUE_ENTRY> group;
  const auto flush = [&] {
    std::sort(group.begin(), group.end(), [](const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b) {
      return result_entry_less(SortColumn::Number, a, b);
    });
    for (const SONUCQUE_ENTRY& e : group) each(e);
    group.clear();
  };
  SONUCQUE_ENTRY entry;
  ResultLoad load;
  load.key = by_score ? store::NOTKEY : store::NOKEY;
  load.from.OGRNO.clear();
  load.from.TOPLAM = std::numeric_limits<std::int32_t>::max();
  load.fields = &list_fields();
  load.take = [&](const SON& son) {
    form_queue_entry(son, entry);
    if (!by_score) {
      each(entry);
    } else {
      if (!group.empty() && group.back().TOPLAM.view() != entry.TOPLAM.view()) flush();
      group.push_back(entry);
    }
  };
  load.step = [&] { progress.step(); };
  load.after_pass = [&](bool ended) {
    window->close();
    if (!ended) flush();
  };
  load.when_full = ResultLoad::WhenFull::Unhandled;
  Status s;
  if (!run_result_load(p.SONUC, p.GLO.I, p.end_requested, ui, load, s)) return false;
  if (read) *read = s;
  return true;
}

bool load_result_queue(Program& p, ui::Frontend& ui, Status* read) {
  auto window = ui.open_progress_window("QUEUE DOLDURMA EKRANI", 0, ui::ProgressStep::kCycle, 0);
  ui::ProgressStep progress(*window);
  progress.reset();
  window->redraw();

  p.GLO.I = 0;
  p.SONUCQUE.clear();
  // Room for every result at once, when there is; otherwise the list grows
  // as it fills.
  long long results = 0;
  if (p.SONUC.count(results) && results > 0) {
    try {
      p.SONUCQUE.reserve(static_cast<std::size_t>(results));
    } catch (const std::bad_alloc&) {
    }
  }
  // A failure to position or to read ends the load; what was read stays.
  // GLO:I counts only the entries the queue holds.
  ResultLoad load;
  load.key = store::NOKEY;
  load.fields = &list_fields();
  load.reading = store::Results::Reading::Gathered;
  load.take = [&](const SON& son) {
    form_queue_entry(son, p.SONUCQUE.buf);
    p.SONUCQUE.append();
  };
  load.step = [&] { progress.step(); };
  load.after_pass = [&](bool) { window->close(); };
  Status s;
  if (!run_result_load(p.SONUC, p.GLO.I, p.end_requested, ui, load, s)) return false;
  if (read) *read = s;
  return true;
}

}  // namespace burs::lookup
