#include "lookup/search_screen.h"

#include <algorithm>
#include <string>

#include "lookup/result_loader.h"
#include "records/best_answers.h"
#include "records/cp1254.h"
#include "store/indexed_file.h"
#include "ui/stop_prompt.h"

namespace burs::lookup {

namespace {

constexpr const char* kLookUpFailed = "SONUC DOSYASINDAN BILGI ALINAMIYOR...: ";

template <std::size_t N>
std::string picture(std::int64_t n) {
  Pic<N> p;
  p.set_number(n);
  return std::string(p.view());
}

template <std::size_t N>
std::int64_t read_picture(std::string_view text) {
  Pic<N> p;
  p = text;
  return p.number();
}

}  // namespace

FormEntries form_entries_of(const SON& scr) {
  FormEntries e;
  e.number = picture<11>(scr.OGRNO.number());
  e.score = picture<4>(std::clamp<std::int64_t>(scr.TOPLAM, 0, 9999));
  e.first_name = to_utf8(scr.OGRADI.value());
  e.surname = to_utf8(scr.OGRSOY.value());
  return e;
}

void apply_form_entries(const FormEntries& e, SON& scr) {
  scr.OGRNO.set_number(read_picture<11>(e.number));
  scr.TOPLAM = static_cast<std::int32_t>(read_picture<4>(e.score));
  scr.OGRADI = from_utf8(e.first_name);
  scr.OGRSOY = from_utf8(e.surname);
}

std::string refusal_of(FormAction action, const FormEntries& before, const FormEntries& after) {
  if (action != FormAction::Delete && read_picture<11>(after.number) == 0)
    return "Öğrenci numarası boş ya da sıfır olamaz";
  if (action != FormAction::Delete) {
    // A name the form opened with is the stored one: only a typed one is judged.
    struct Name {
      const char* label;
      const std::string& was;
      const std::string& now;
    };
    for (const Name& n :
         {Name{"Adı", before.first_name, after.first_name}, Name{"Soyadı", before.surname, after.surname}}) {
      if (n.now == n.was) continue;
      if (const std::string c = first_outside_cp1254(n.now); !c.empty())
        return std::string(n.label) + ": '" + c + "' karakteri sonuç dosyasında tutulamaz";
    }
  }
  std::size_t chars = 0;
  for (const unsigned char b : after.reason) chars += (b & 0xC0) != 0x80;
  if (chars > kReasonMostChars)
    return "Gerekçe en çok " + std::to_string(kReasonMostChars) + " karakter olabilir (yazılan " +
           std::to_string(chars) + " karakter)";
  return {};
}

bool typed_score_accepted(bool& end_requested, ui::Prompts& prompts, FormAction action, const FormEntries& before,
                          const FormEntries& after) {
  const std::int64_t score = read_picture<4>(after.score);
  if (action == FormAction::Delete || score <= kHighestScoringTotal) return true;
  if (action == FormAction::Correct && score == read_picture<4>(before.score)) return true;
  stop_prompt(end_requested, prompts,
              "Not " + std::to_string(score) +
                  ", puanlamanın verebileceği en yüksek toplamın üstünde (en yüksek toplam " +
                  std::to_string(kHighestScoringTotal) + "). Devam edilirse bu not kaydedilir.");
  return !end_requested;
}

SearchScreen::SearchScreen(Program& p, ui::Frontend& ui, ResultListView& view) : p_(p), ui_(ui), view_(view) {}

bool SearchScreen::opened() {
  scr_.clear();
  if (!load()) return false;
  if (p_.SONUCQUE.count() > 0) view_.select(1);
  return true;
}

bool SearchScreen::load() {
  const bool go_on = load_result_queue(p_, ui_);
  view_.refresh();
  view_.show_count(p_.GLO.I);
  return go_on;
}

void SearchScreen::sort(SortColumn column) {
  // The highlight stays on the same person.
  std::string number;
  const std::size_t row = view_.selected();
  if (row >= 1 && row <= p_.SONUCQUE.count()) number = p_.SONUCQUE[row - 1].OGRNO.view();
  sort_result_queue(p_.SONUCQUE, column);
  view_.refresh();
  if (!number.empty()) select_number(number);
}

void SearchScreen::select_number(std::string_view number) {
  const auto& items = p_.SONUCQUE.items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].OGRNO == number) {
      view_.select(i + 1);
      return;
    }
  }
  if (!items.empty()) view_.select(1);
}

FormCheck SearchScreen::kabul_check(FormAction action, const FormEntries& before) {
  return [this, action, before](const FormEntries& after) {
    if (const std::string why = refusal_of(action, before, after); !why.empty()) {
      ui_.message(why);
      return false;
    }
    // A new number is a new key for the result and its history: never
    // taken from a key pressed by chance.
    if (action == FormAction::Correct && read_picture<11>(after.number) != read_picture<11>(before.number) &&
        !ui_.ask("Öğrenci numarası değişecek: " + before.number + " → " + picture<11>(read_picture<11>(after.number)) +
                 ". Sonucun numarası değiştirilsin mi?"))
      return false;
    // Going on or ending the program, the form closes.
    typed_score_accepted(p_.end_requested, ui_, action, before, after);
    return true;
  };
}

bool SearchScreen::insert() {
  scr_.clear();
  FormEntries entries = form_entries_of(scr_);
  if (!view_.run_form(FormAction::Insert, entries, kabul_check(FormAction::Insert, entries))) return true;
  if (p_.end_requested) return false;
  apply_form_entries(entries, scr_);
  const Status s = p_.SONUC.add(scr_);
  if (!s) ui_.message(s.text());
  // Stored or not, the list is loaded again, in number order.
  const std::string number(scr_.OGRNO.view());
  if (!load()) return false;
  select_number(number);
  return true;
}

bool SearchScreen::look_up_highlighted(std::size_t& row) {
  row = view_.selected();
  if (!p_.SONUCQUE.fetch(row)) {
    row = 0;
    return true;
  }
  const Status s = p_.SONUC.look_up(p_.SONUCQUE.buf.OGRNO.view(), scr_);
  if (s) return true;
  row = 0;
  stop_prompt(p_.end_requested, ui_, std::string(kLookUpFailed) + s.text());
  return !p_.end_requested;
}

bool SearchScreen::correct() {
  std::size_t row = 0;
  if (!look_up_highlighted(row)) return false;
  if (row == 0) return true;
  const std::string number(scr_.OGRNO.view());
  FormEntries entries = form_entries_of(scr_);
  if (!view_.run_form(FormAction::Correct, entries, kabul_check(FormAction::Correct, entries))) return true;
  if (p_.end_requested) return false;
  apply_form_entries(entries, scr_);
  const Status s = p_.SONUC.correct(number, scr_, entries.reason);
  if (!s) {
    // The list entry stays as it was: it still shows what the file holds.
    ui_.message(s.text());
    return true;
  }
  // The entry takes the new number, names and score; its unit text stays.
  if (p_.SONUCQUE.fetch(row)) {
    form_person_fields(scr_, p_.SONUCQUE.buf);
    p_.SONUCQUE.rewrite();
  } else {
    ui_.message("Liste satırı değiştirilemedi");
  }
  view_.refresh();
  view_.select(row);
  return true;
}

bool SearchScreen::remove() {
  std::size_t row = 0;
  if (!look_up_highlighted(row)) return false;
  if (row == 0) return true;
  FormEntries entries = form_entries_of(scr_);
  if (!view_.run_form(FormAction::Delete, entries, kabul_check(FormAction::Delete, entries))) return true;
  const Status s = p_.SONUC.remove(scr_.OGRNO.view(), entries.reason);
  if (!s) {
    ui_.message(s.text());
    return true;
  }
  if (p_.SONUCQUE.fetch(row)) {
    p_.SONUCQUE.remove();
  } else {
    ui_.message("Liste satırı silinemedi");
  }
  // The count shows the persons left.
  p_.GLO.I = static_cast<std::int64_t>(p_.SONUCQUE.count());
  view_.refresh();
  view_.show_count(p_.GLO.I);
  if (p_.SONUCQUE.count() > 0) view_.select(std::min(row, p_.SONUCQUE.count()));
  return true;
}

void SearchScreen::closed() { p_.SONUCQUE.clear(); }

}  // namespace burs::lookup
