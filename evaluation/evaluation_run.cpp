#include "evaluation/evaluation_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "database/applicants.h"
#include "database/secret.h"
#include "records/cp1254.h"
#include "records/layout.h"
#include "records/student_number.h"
#include "ui/stop_prompt.h"

namespace burs::evaluation {

namespace {

const CopyMap& applicant_to_list_row() {
  static const CopyMap map(BRS::layout(), KONQUE_ENTRY::layout());
  return map;
}

// The applicant table read on a thread of its own, a block of rows at a
// time, while the rows read before are scored and stored: fetching them
// through the driver and storing them need not wait for each other. At most
// a few blocks wait, so memory stays bounded.
class RowReader {
 public:
  struct Row {
    BRS brs;
    std::string number_as_read;  // the table's copy of the number, where it keeps one
  };

  explicit RowReader(database::Applicants& table) : thread_([this, &table] { read(table); }) {}
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;
  ~RowReader() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    room_.notify_one();
    thread_.join();
  }

  // The next row, or none after the last one, with `end` saying why (NoRecord
  // at the end of the rows, or the failure that ended the reading). The row
  // stays as it is until the next call.
  const Row* next(Status& end) {
    if (at_ >= current_.rows.size()) {
      if (current_.last) {
        end = current_.end;
        return nullptr;
      }
      std::unique_lock lock(mutex_);
      if (waiting_.empty()) {
        // Rows are handed on one by one while nothing else is to be done.
        hungry_.store(true, std::memory_order_relaxed);
        ready_.wait(lock, [&] { return !waiting_.empty(); });
        hungry_.store(false, std::memory_order_relaxed);
      }
      current_ = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      room_.notify_one();
      at_ = 0;
      if (current_.rows.empty()) return next(end);
    }
    return &current_.rows[at_++];
  }

 private:
  static constexpr std::size_t kRows = 64;
  static constexpr std::size_t kWaiting = 4;
  struct Block {
    std::vector<Row> rows;
    bool last = false;
    Status end;
  };

  void read(database::Applicants& table) {
    Block block;
    block.rows.reserve(kRows);
    for (;;) {
      Status st;
      try {
        Row& row = block.rows.emplace_back();
        st = table.next(row.brs);
        if (st) {
          row.number_as_read = table.number_as_read();
        } else {
          block.rows.pop_back();
        }
      } catch (const std::bad_alloc&) {
        st = Status::error(Code::Io, "Bellek yetersiz");
      }
      if (!st) {
        block.last = true;
        block.end = st;
      }
      // A slow table's rows go on as they come: a full block is not waited
      // for while the rows before are all stored.
      if (block.last || block.rows.size() == kRows ||
          (!block.rows.empty() && hungry_.load(std::memory_order_relaxed))) {
        const bool last = block.last;
        if (!hand_on(std::exchange(block, {})) || last) return;
        block.rows.reserve(kRows);
      }
    }
  }

  // False when the reading is to stop: nobody takes the rows any more.
  bool hand_on(Block&& block) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopped_ || waiting_.size() < kWaiting; });
    if (stopped_) return false;
    waiting_.push_back(std::move(block));
    lock.unlock();
    ready_.notify_one();
    return true;
  }

  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<Block> waiting_;
  bool stopped_ = false;
  std::atomic<bool> hungry_{false};  // the rows handed on are all taken
  Block current_;
  std::size_t at_ = 0;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace

std::string passed_over_text(const PassedOver& p) {
  switch (p.why) {
    case PassedOver::Why::InvalidNumber:
      return "numarası geçersiz, değerlendirilmedi";
    case PassedOver::Why::SecondRow:
      return "numara tabloda birden çok etkin satırda; " +
             (p.stored_total.empty() ? std::string("ilk satırın sonucu") : "kayıtlı toplam " + p.stored_total) +
             " korundu, bu satırın yanıtları dikkate alınmadı";
  }
  return {};
}

std::string passed_over_line(const PassedOver& p) {
  const std::string number = p.why == PassedOver::Why::InvalidNumber ? "\"" + p.number + "\"" : p.number;
  return "Öğrenci No " + number + (p.name.empty() ? "" : " (" + p.name + ")") + ": " + passed_over_text(p);
}

namespace {

std::string name_of(const BRS& b) {
  const std::string first = to_utf8(b.OGRADI.value());
  const std::string last = to_utf8(b.OGRSOY.value());
  return first + (first.empty() || last.empty() ? "" : " ") + last;
}

}  // namespace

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
    stop_prompt(p_.end_requested, prompts_, "BURS DOSYASI ACILAMADI...: " + st.text());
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
  // The last batch ends with its entry, whatever ended the run; then the
  // run's own entry, with the counts of what is really stored.
  close_batch();
  if (const std::string t = database::value_changes_text(p_.BURS().value_changes()); !t.empty()) prompts_.message(t);
  if (!p_.SONUC.is_open()) return;
  const Status st = p_.SONUC.record_run(stored_, already_stored_, not_stored_);
  if (!st) prompts_.message(st.text() + " : " + p_.SONUC.name());
}

void EvaluationRun::close_batch() {
  if (!p_.SONUC.in_batch()) return;
  long long undone = 0;
  const Status st = p_.SONUC.end_batch(undone);
  ++commits_;
  // Results of a batch that did not reach the disk are not stored: they
  // move from one count to the other.
  stored_ -= undone;
  not_stored_ += undone;
  failed_adds_ += undone;
  if (!st) warn_failure(st.text() + " : " + p_.SONUC.name());
  batch_started_ = {};
  if (after_commit) after_commit();
}

void EvaluationRun::evaluate_all() {
  p_.GLO.I = 0;
  count_ = 0;
  stored_ = 0;
  already_stored_ = 0;
  not_stored_ = 0;
  duplicates_silenced_ = false;
  invalid_silenced_ = false;
  passed_over_.clear();
  read_not_added_.clear();
  failed_adds_ = 0;
  failures_silenced_ = false;
  commit_counter_ = 0;
  synced_batches_ = 0;
  last_sync_ = std::chrono::steady_clock::now();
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
  RowReader reader(p_.BURS());
  for (;;) {
    const RowReader::Row* read = reader.next(st);
    if (!read) {
      if (!st.is(Code::NoRecord)) report_read_failure(st);
      break;
    }
    brs_ = read->brs;
    ++count_;
    window_.set_field("count", std::to_string(count_));
    window_.redraw();
    // A signal asks the program to end: the applicant just read is left
    // for the next run, and what was stored ends with its entry.
    if (p_.end_requested) break;

    BRS& brs = brs_;
    // The table's copy of the number as read, where it keeps one, shows a
    // number too long for the field whole.
    std::string_view number = read->number_as_read;
    if (number.empty()) number = brs.OGRNO.view();
    if (!student_number_in(number)) {
      // Stored under a number made from part of it, the result would belong
      // to someone else; it is reported and left out.
      report_invalid_number(number);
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
  // The counts below include what the last batch could keep.
  close_batch();
  if (already_stored_ > 0)
    prompts_.message("Önceden kaydedilmiş " + std::to_string(already_stored_) +
                     " öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");
  // The applicants passed over are named one by one by the front end (the
  // window's list, the batch tool's lines); the run says how many.
  std::int64_t invalid = 0, second_rows = 0;
  for (const PassedOver& o : passed_over_) ++(o.why == PassedOver::Why::InvalidNumber ? invalid : second_rows);
  if (invalid > 0)
    prompts_.message("Öğrenci numarası geçersiz olan " + std::to_string(invalid) +
                     " etkin başvuru değerlendirilmedi (numara 1 ile 11 arası rakam olmalı).");
  if (second_rows > 0)
    prompts_.message("Numarası tabloda birden çok etkin satırda olan " + std::to_string(second_rows) +
                     " başvurunun yanıtları dikkate alınmadı; numaranın kayıtlı sonucu korundu.");
  if (failures_silenced_)
    prompts_.message(std::to_string(failed_adds_) + " öğrencinin bilgileri sonuç dosyasına kaydedilemedi.");
}

void EvaluationRun::warn_non_text_columns() {
  const std::vector<std::string> columns = p_.BURS().non_text_columns();
  if (!columns.empty()) stop_prompt(p_.end_requested, prompts_, database::non_text_columns_warning(columns));
}

void EvaluationRun::report_invalid_number(std::string_view number) {
  const std::string as_read = to_utf8(trim(number));
  window_.set_zone(3, as_read);
  window_.redraw();
  passed_over_.push_back({PassedOver::Why::InvalidNumber, as_read, name_of(brs_), ""});
  if (!invalid_silenced_)
    invalid_silenced_ =
        prompts_.message_offering_silence("Öğrenci numarası geçersiz: \"" + as_read +
                                          "\" (1 ile 11 arası rakam olmalı). Bu öğrencinin bilgileri kaydedilmedi.");
}

void EvaluationRun::store_result(const RunningTotal& total) {
  SON result;
  copy_applicant_to_result(brs_, result);
  result.TOPLAM = total.value();
  if (!p_.SONUC.in_batch() && p_.SONUC.is_open()) {
    // No result is added outside a batch and its entry. Most batches are
    // committed without waiting for the disk; one every sync_after is synced,
    // and with it every batch before.
    const auto now = std::chrono::steady_clock::now();
    const bool synced = now - last_sync_ >= sync_after;
    if (const Status b = p_.SONUC.begin_batch(synced); !b) {
      not_added();
      ++not_stored_;
      ++failed_adds_;
      warn_failure(b.text() + " : " + p_.SONUC.name());
      count_for_commit();
      return;
    }
    batch_started_ = now;
    if (synced) {
      last_sync_ = now;
      ++synced_batches_;
    }
  }
  // A result file that is not open refuses the add, and says so.
  const Status st = p_.SONUC.add_evaluated(result);
  if (st) {
    ++stored_;
    progress_.step();
  } else if (st.is(Code::DuplicateKey)) {
    ++already_stored_;
    warn_duplicate(st.text() + " : " + p_.SONUC.name());
    report_duplicate();
  } else {
    not_added();
    // On a full disk every add after the first fails the same way: the
    // user may silence the rest, as for applicants already stored.
    ++not_stored_;
    ++failed_adds_;
    warn_failure(st.text() + " : " + p_.SONUC.name());
    warn_failure(st.text());
    // The failure undid the batch: its earlier adds are counted out at
    // once, and the next applicant starts a new one.
    if (p_.SONUC.batch_undone()) {
      close_batch();
      commit_counter_ = 0;
      return;
    }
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
  const std::string number(brs_.OGRNO.view());
  warn_duplicate(number + " numaralı öğrencinin bilgileri önceden bulunmaktadır...");
  SON stored;
  bool added_in_run = false;
  const Status st = p_.SONUC.look_up(number, stored, added_in_run);
  // An earlier row of this run with the number added its result, or added
  // none.
  const bool second_row = added_in_run || read_not_added_.contains(brs_.OGRNO.number());
  if (!added_in_run) not_added();
  if (st) {
    warn_duplicate(std::string(stored.OGRNO.view()) + " " + std::to_string(stored.TOPLAM));
  } else {
    warn_duplicate(st.text());
  }
  // A number an earlier row of this run has read: the table holds it on
  // more than one active row, and this row's answers are lost unless named.
  if (second_row)
    passed_over_.push_back(
        {PassedOver::Why::SecondRow, number, name_of(brs_), st ? std::to_string(stored.TOPLAM) : ""});
}

void EvaluationRun::not_added() { read_not_added_.insert(brs_.OGRNO.number()); }

void EvaluationRun::count_for_commit() {
  // A batch ends after commit_every applicants, or sooner when a slow
  // table has kept it open for kCommitAfter.
  const bool due = p_.SONUC.in_batch() && std::chrono::steady_clock::now() - batch_started_ >= kCommitAfter;
  if (++commit_counter_ < commit_every && !due) return;
  commit_counter_ = 0;
  if (!p_.SONUC.in_batch()) {
    // No result was added since the last batch (a result file that is not
    // open has been reported at every add): nothing to commit.
    ++commits_;
    if (after_commit) after_commit();
    return;
  }
  close_batch();
}

void EvaluationRun::append_list_row(const RunningTotal& total) {
  KONQUE_ENTRY& row = p_.KONQUE.buf;
  applicant_to_list_row().copy(&brs_, &row);
  row.TOPLAM = total.digits();
  try {
    p_.KONQUE.append();
  } catch (const std::bad_alloc&) {
    prompts_.message("Bellek yetersiz: başvuru listeye eklenemedi.");
  }
}

}  // namespace burs::evaluation
