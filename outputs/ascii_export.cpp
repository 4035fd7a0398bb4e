#include "outputs/ascii_export.h"

#include "database/applicants.h"
#include "database/connection_setting.h"
#include "database/secret.h"
#include "lookup/result_loader.h"
#include "outputs/ranked_transfer.h"
#include "store/indexed_file.h"
#include "store/replacement.h"
#include "ui/stop_prompt.h"

namespace burs::outputs {

namespace {

constexpr std::string_view kOpeningText = "KİMLİK DOSYASI AÇILIYOR";
constexpr std::string_view kFileFailedText = "ASCFILE DOSYASI AÇILAMADI...: ";
constexpr std::string_view kTableOpenFailedText = "BURS DOSYASI ACILAMADI...: ";
constexpr std::string_view kTableReadFailedText = "BURS DOSYASI OKUNAMADI...: ";

const CopyMap& result_to_line() {
  static const CopyMap map(SON::layout(), ASC::layout());
  return map;
}

const CopyMap& applicant_to_line() {
  static const CopyMap map(BRS::layout(), ASC::layout());
  return map;
}

}  // namespace

std::string ascii_header_line() {
  ASC asc;
  set_titles(&asc, ASC::layout(), asc_titles());
  return fixed_width_line(&asc, ASC::layout());
}

AsciiExport::AsciiExport(Program& p, ui::Window& window, ui::Frontend& frontend)
    : ReportWindow(p, window), frontend_(frontend) {}

void AsciiExport::load() {
  // The pass of the result list's load, in its own window, without holding
  // the list: the export needs only its batch of results at a time.
  if (!lookup::walk_results_in_order(p_, frontend_, lookup::SortColumn::Number, [](const SONUCQUE_ENTRY&) {})) return;
  export_all();
  // Once per export, for the rows it read.
  value_changes_ = looked_up_ ? p_.BURS().value_changes() : std::vector<database::ValueChangeCount>{};
  if (!value_changes_.empty()) frontend_.message(database::value_changes_text(value_changes_));
  // However the export ended.
  close_applicants();
  post_close();
}

void AsciiExport::clean_up() {
  (void)file_.close();  // an export closes its file itself
  close_applicants();
}

void AsciiExport::stop(std::string_view text) {
  ++failures_;
  stop_prompt(p_.end_requested, frontend_, text);
}

namespace {

// A failure of the temporary file, said under the file's own name.
Status under_final_name(const Status& s) { return Status::error(s.code(), s.text(), std::string(kAsciiFileName)); }

}  // namespace

void AsciiExport::export_all() {
  p_.GLO.I = 0;
  written_ = 0;
  found_ = 0;
  failures_ = 0;
  replaced_ = false;
  database_reported_ = false;
  looked_up_ = false;
  (void)file_.close();  // nothing of an earlier export is still open
  // The new file is written under a temporary name and takes the place of
  // the earlier one only when complete: an export that fails, is stopped or
  // is killed half-way leaves the earlier file as it was.
  store::Replacement out{std::string(kAsciiFileName)};
  Status s = out.status();
  if (s) {
    file_.set_name(out.temp_name());
    s = file_.open();
  }
  // Without its file the export has nothing to write into: it ends here.
  if (!s) return stop(std::string(kFileFailedText) + with_file(under_final_name(s)));
  window_.set_zone(3, kOpeningText);
  window_.redraw();

  const bool complete = write_lines();
  // The last lines reach the disk at the close: a failed close is a failed
  // write.
  s = file_.close();
  if (!complete) {
    written_ = 0;
    return;
  }
  if (s) s = out.commit();
  if (!s) {
    written_ = 0;
    stop(with_file(under_final_name(s)));
    return;
  }
  replaced_ = true;
}

bool AsciiExport::write_lines() {
  Status s = file_.append(ascii_header_line());
  if (!s) {
    stop(with_file(under_final_name(s)));
    return false;
  }

  open_applicants();
  if (p_.end_requested) return false;

  // The results are looked up kLookUpBatch at a time: one round trip to the
  // database and one plan for all of them. Their lines wait in memory and
  // are written in the results' order.
  pending_.clear();
  SON from;
  from.TOPLAM = kHighestTotal;
  bool ended = false;
  s = p_.SONUC.for_each(store::NOTKEY, from, [&](const SON& son) {
    Pending& r = pending_.emplace_back();
    result_to_line().copy(&son, &r.line);
    r.total = son.TOPLAM;
    r.line.TOPLAM = std::to_string(r.total);
    // Only a row with exactly the result's number is copied: a result whose
    // own number is blank or not one has none.
    if (database::student_number(son.OGRNO.view())) r.number = rtrim(son.OGRNO.view());
    if (pending_.size() == database::kLookUpBatch && !write_pending()) {
      ended = true;
      return false;
    }
    return true;
  });
  if (ended) return false;
  if (s.is(Code::NoRecord)) return write_pending();
  // A failed read of the result file ends the export: the lines would not be
  // every result's.
  stop(with_file(s));
  return false;
}

bool AsciiExport::write_pending() {
  // A table lost part-way would leave the later lines with the answers of
  // the evaluation: the export fails and the earlier file stays.
  if (!fill_from_applicants()) return false;
  for (const Pending& r : pending_) {
    const Status appended = file_.append(fixed_width_line(&r.line, ASC::layout()));
    // A file that refuses a line refuses the next ones too: one report.
    if (!appended) {
      stop(with_file(under_final_name(appended)));
      return false;
    }
    ++written_;
    if (r.copied) ++found_;
    ++p_.GLO.I;
    progress_step();
    if (p_.end_requested) return false;
  }
  pending_.clear();
  return true;
}

void AsciiExport::open_applicants() {
  applicants_ready_ = p_.BURS().is_open();
  if (!applicants_ready_) {
    // The connection text may hold a password: wiped once it has served.
    std::string connection = database::read_connection_setting(p_.registry_file);
    const Status s = p_.BURS().open(connection);
    database::wipe(connection);
    if (!s) {
      ++failures_;
      frontend_.message(std::string(kTableOpenFailedText) + s.text() +
                        "\nDosyaya sonuç dosyasındaki bilgiler yazılacak.");
      return;
    }
    opened_applicants_ = true;
    applicants_ready_ = true;
  }
  std::vector<std::string> other_non_text;
  const Status s = p_.BURS().prepare_look_up(other_non_text);
  if (!s) {
    applicants_ready_ = false;
    report_database(s);
    return;
  }
  looked_up_ = true;
  // Named as the evaluation names them, before any row is read; going on
  // exports the rows as the database gives them.
  if (!other_non_text.empty())
    stop_prompt(p_.end_requested, frontend_, database::non_text_columns_warning(other_non_text));
}

void AsciiExport::close_applicants() {
  if (!opened_applicants_) return;
  opened_applicants_ = false;
  applicants_ready_ = false;
  p_.BURS().close();
}

bool AsciiExport::fill_from_applicants() {
  if (!applicants_ready_) return true;
  numbers_.clear();
  for (const Pending& r : pending_) {
    if (!r.number.empty()) numbers_.push_back(r.number);
  }
  if (numbers_.empty()) return true;
  Status s = p_.BURS().look_up(numbers_);
  if (!s) return lost_database(s);
  std::size_t which = 0;
  for (;;) {
    s = p_.BURS().next_found(brs_, which);
    if (s.is(Code::NoRecord)) return true;
    if (!s) return lost_database(s);
    // Of several rows of one number (followed by more or fewer blanks) the
    // line holds the one the key's order gives last, as a look-up of that
    // number alone reads them.
    const std::size_t length =
        p_.BURS().number_as_read().empty() ? brs_.OGRNO.view().size() : p_.BURS().number_as_read().size();
    for (Pending& r : pending_) {
      if (r.number != numbers_[which] || (r.copied && length < r.copied_length)) continue;
      applicant_to_line().copy(&brs_, &r.line);
      r.line.TOPLAM = std::to_string(r.total);
      r.copied = true;
      r.copied_length = length;
    }
  }
}

bool AsciiExport::lost_database(const Status& s) {
  ++failures_;
  frontend_.message(std::string(kTableReadFailedText) + s.text() + "\n" + std::string(kAsciiFileName) +
                    " yazılmadı; önceki dosya olduğu gibi duruyor.");
  return false;
}

void AsciiExport::report_database(const Status& s) {
  if (database_reported_) return;
  database_reported_ = true;
  ++failures_;
  frontend_.message(std::string(kTableReadFailedText) + s.text());
}

}  // namespace burs::outputs
