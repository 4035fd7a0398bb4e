#include "lookup/result_loader.h"

#include <algorithm>
#include <new>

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
          stop_prompt(p, ui, "Bellek yetersiz: sonuç listeye eklenemedi");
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
  // A file that is not open has been reported when it failed to open; one
  // that fails part-way must not pass for a short one.
  if (!s.is(Code::NoRecord) && !s.is(Code::NotOpen)) {
    ui.message("SONUÇ DOSYASI OKUNAMADI...: " + with_file(s) + ". Listede yalnız okunabilen " +
               std::to_string(p.GLO.I) + " sonuç var.");
  }
  if (read) *read = s.is(Code::NoRecord) ? Status::ok() : s;
  return true;
}

}  // namespace burs::lookup
