#include "lookup/result_loader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "store/indexed_file.h"
#include "ui/progress_step.h"
#include "ui/stop_prompt.h"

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

namespace {

// The message of a read that failed part-way, and the status handed back.
void said_read(ui::Frontend& ui, const Status& s, std::int64_t count, Status* read) {
  // A file that is not open has been reported when it failed to open; one
  // that fails part-way must not pass for a short one.
  if (!s.is(Code::NoRecord) && !s.is(Code::NotOpen)) {
    ui.message("SONUÇ DOSYASI OKUNAMADI...: " + with_file(s) + ". Listede yalnız okunabilen " + std::to_string(count) +
               " sonuç var.");
  }
  if (read) *read = s.is(Code::NoRecord) ? Status::ok() : s;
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
  p.GLO.I = 0;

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
  bool ended = false;  // by the user, at a stop prompt
  SONUCQUE_ENTRY entry;
  SON from;
  from.OGRNO.clear();
  from.TOPLAM = std::numeric_limits<std::int32_t>::max();
  const Status s = p.SONUC.for_each(by_score ? store::NOTKEY : store::NOKEY, from, list_fields(), [&](const SON& son) {
    form_queue_entry(son, entry);
    if (!by_score) {
      each(entry);
    } else {
      if (!group.empty() && group.back().TOPLAM.view() != entry.TOPLAM.view()) flush();
      group.push_back(entry);
    }
    ++p.GLO.I;
    progress.step();
    ended = p.end_requested;
    return !ended;
  });
  window->close();
  if (ended) return false;
  flush();
  said_read(ui, s, p.GLO.I, read);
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
  bool ended = false;  // by the user, at a stop prompt
  const Status s = p.SONUC.for_each(
      store::NOKEY, SON(), list_fields(),
      [&](const SON& son) {
        form_queue_entry(son, p.SONUCQUE.buf);
        bool appended = true;
        try {
          p.SONUCQUE.append();
        } catch (const std::bad_alloc&) {
          appended = false;
        }
        if (!appended) {
          stop_prompt(p.end_requested, ui, "Bellek yetersiz: sonuç listeye eklenemedi");
          ended = p.end_requested;
          return !ended;  // GLO:I counts only the entries the queue holds
        }
        ++p.GLO.I;
        progress.step();
        ended = p.end_requested;
        return !ended;
      },
      store::Results::Reading::Gathered);
  if (ended) {
    window->close();
    return false;
  }
  window->close();
  said_read(ui, s, p.GLO.I, read);
  return true;
}

}  // namespace burs::lookup
