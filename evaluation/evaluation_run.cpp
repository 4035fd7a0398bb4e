#include "evaluation/evaluation_run.h"

#include <new>
#include <utility>
#include <vector>

#include "database/applicants.h"
#include "database/secret.h"
#include "records/cp1254.h"
#include "records/layout.h"
#include "ui/stop_prompt.h"

namespace burs::evaluation {

namespace {

const CopyMap& applicant_to_list_row() {
  static const CopyMap map(BRS::layout(), KONQUE_ENTRY::layout());
  return map;
}

}  // namespace

bool valid_student_number(std::string_view number) { return database::student_number(number).has_value(); }

EvaluationRun::EvaluationRun(Program& p, ui::Window& window, ui::Prompts& prompts, std::string connection)
    : p_(p), window_(window), prompts_(prompts), connection_(std::move(connection)) {}

void EvaluationRun::opened() {
  p_.KONQUE.clear();
  p_.GLO.I = 0;
  progress_.reset();

  const Status st = p_.BURS().open(rtrim(connection_));
  // The connection text may hold a password: it has served once opened.
  database::wipe(connection_);
  if (!st) {
    // Going on runs the evaluation anyway: a table already open from an
    // earlier run is read again; one that did not open fails at the select.
    stop_prompt(p_, prompts_, "BURS DOSYASI ACILAMADI...: " + st.text());
    if (p_.end_requested) return;
  } else {
    window_.set_zone(1, "BURS DOSYASI AÇILDI...");
    window_.redraw();
  }
  evaluate();
}

void EvaluationRun::evaluate() {
  p_.SONUC.run_started();
  evaluate_all();
  // The run's one entry in the journal, whatever ended it.
  if (!p_.SONUC.is_open()) return;
  const Status st = p_.SONUC.record_run(stored_, already_stored_, not_stored_);
  if (!st) prompts_.message(st.text() + " : " + p_.SONUC.name());
}

void EvaluationRun::evaluate_all() {
  p_.GLO.I = 0;
  count_ = 0;
  stored_ = 0;
  already_stored_ = 0;
  not_stored_ = 0;
  duplicates_silenced_ = false;
  failed_adds_ = 0;
  failures_silenced_ = false;
  commit_counter_ = 0;
  read_failed_ = false;
  window_.set_field("count", "0");

  Status st = p_.BURS().select_active();
  // A failed select or read ends the run and is reported once; a failed read
  // is never repeated.
  auto report_read_failure = [&](const Status& s) {
    read_failed_ = true;
    prompts_.message("BURS DOSYASI OKUNAMADI...: " + s.text());
  };
  if (!st) {
    report_read_failure(st);
    return;
  }
  warn_non_text_columns();
  if (p_.end_requested) return;
  for (;;) {
    st = p_.BURS().next(p_.brs);
    if (st.is(Code::NoRecord)) break;
    if (!st) {
      report_read_failure(st);
      break;
    }
    ++count_;
    window_.set_field("count", std::to_string(count_));
    window_.redraw();
    // Asked to stop (a signal seen at the redraw): this row is not handled.
    if (p_.end_requested) break;

    BRS& brs = p_.brs;
    // The table's copy of the number as read, where it keeps one, shows a
    // number too long for the field whole.
    std::string_view number = p_.BURS().number_as_read();
    if (number.empty()) number = brs.OGRNO.view();
    if (!valid_student_number(number)) {
      // Stored under a number made from part of it, the result would belong
      // to someone else; it is reported and left out.
      const std::string as_read = to_utf8(rtrim(number));
      window_.set_zone(3, as_read);
      window_.redraw();
      prompts_.message("Öğrenci numarası geçersiz: \"" + as_read +
                       "\" (1 ile 11 arası rakam olmalı). Bu öğrencinin bilgileri kaydedilmedi.");
      ++not_stored_;
      count_for_commit();
      continue;
    }
    brs.OGRNO.set_number(brs.OGRNO.number());
    window_.set_zone(3, brs.OGRNO.view());
    window_.redraw();

    const RunningTotal total = score(brs, p_.GLO, window_);
    store_result(total);
    append_list_row(total);
  }
  if (already_stored_ > 0)
    prompts_.message("Önceden kaydedilmiş " + std::to_string(already_stored_) +
                     " öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");
  if (failures_silenced_)
    prompts_.message(std::to_string(failed_adds_) + " öğrencinin bilgileri sonuç dosyasına kaydedilemedi.");
}

void EvaluationRun::warn_non_text_columns() {
  const std::vector<std::string> columns = p_.BURS().non_text_columns();
  if (columns.empty()) return;
  std::string names;
  for (const std::string& c : columns) names += (names.empty() ? "" : ", ") + c;
  stop_prompt(p_, prompts_,
              std::string(columns.size() == 1 ? "Başvuru tablosunun şu sütunu metin değil: "
                                              : "Başvuru tablosunun şu sütunları metin değil: ") +
                  names +
                  ". Sayı olarak tutulan kodlar baştaki sıfırlarını yitirir (\"02\" yerine \"2\" gelir) ve puanlar "
                  "değişir; bu sütunlar CHAR ya da VARCHAR olmalı.");
}

void EvaluationRun::store_result(const RunningTotal& total) {
  SON result;
  copy_applicant_to_result(p_.brs, result);
  result.TOPLAM = total.value();
  const Status st = p_.SONUC.add_evaluated(result);
  if (st) {
    ++stored_;
    progress_.step();
  } else if (st.is(Code::DuplicateKey)) {
    ++already_stored_;
    warn_duplicate(st.text() + " : " + p_.SONUC.name());
    report_duplicate();
  } else {
    // On a full disk every add after the first fails the same way: the
    // user may silence the rest, as for applicants already stored.
    ++not_stored_;
    ++failed_adds_;
    warn_failure(st.text() + " : " + p_.SONUC.name());
    warn_failure(st.text());
  }
  count_for_commit();
}

void EvaluationRun::warn_failure(const std::string& text) {
  if (!failures_silenced_) failures_silenced_ = prompts_.message_offering_silence(text);
}

void EvaluationRun::warn_duplicate(const std::string& text) {
  if (!duplicates_silenced_) duplicates_silenced_ = prompts_.message_offering_silence(text);
}

void EvaluationRun::report_duplicate() {
  const std::string number(p_.brs.OGRNO.view());
  warn_duplicate(number + " numaralı öğrencinin bilgileri önceden bulunmaktadır...");
  SON stored;
  const Status st = p_.SONUC.look_up(number, stored);
  if (st) {
    warn_duplicate(std::string(stored.OGRNO.view()) + " " + std::to_string(stored.TOPLAM));
  } else {
    warn_duplicate(st.text());
  }
}

void EvaluationRun::count_for_commit() {
  if (++commit_counter_ < kCommitEvery) return;
  commit_counter_ = 0;
  const Status st = p_.SONUC.commit();
  ++commits_;
  // A result file that is not open has already been reported at every add.
  if (!st && !st.is(Code::NotOpen)) prompts_.message(st.text() + " : " + p_.SONUC.name());
  if (after_commit) after_commit();
}

void EvaluationRun::append_list_row(const RunningTotal& total) {
  KONQUE_ENTRY& row = p_.KONQUE.buf;
  applicant_to_list_row().copy(&p_.brs, &row);
  row.TOPLAM = total.digits();
  try {
    p_.KONQUE.append();
  } catch (const std::bad_alloc&) {
    prompts_.message("Bellek yetersiz: başvuru listeye eklenemedi.");
  }
}

}  // namespace burs::evaluation
