#include "outputs/ascii_export.h"

#include "database/applicants.h"
#include "database/connection_setting.h"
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

std::string applicant_prefix_pattern(std::string_view number) {
  std::string pattern;
  for (char c : rtrim(number)) {
    if (c == '%' || c == '_' || c == '!') pattern += '!';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

std::vector<std::string> applicant_lookup_params(std::string_view number) {
  const std::string prefix(rtrim(number));
  return {prefix, prefix + "0", applicant_prefix_pattern(number)};
}

std::string ascii_header_line() {
  ASC asc;
  set_titles(&asc, ASC::layout(), asc_titles());
  return fixed_width_line(&asc, ASC::layout());
}

AsciiExport::AsciiExport(Program& p, ui::Window& window, ui::Frontend& frontend)
    : ReportWindow(p, window), frontend_(frontend) {}

void AsciiExport::load() {
  if (!lookup::load_result_queue(p_, frontend_)) return;
  export_all();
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
  stop_prompt(p_, frontend_, text);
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
  database_reported_ = false;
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
  }
}

bool AsciiExport::write_lines() {
  Status s = file_.append(ascii_header_line());
  if (!s) {
    stop(with_file(under_final_name(s)));
    return false;
  }

  open_applicants();
  if (p_.end_requested) return false;

  SON from;
  from.TOPLAM = kHighestTotal;
  bool ended = false;
  s = p_.SONUC.for_each(store::NOTKEY, from, [&](const SON& son) {
    // The applicant's look-up reads the result from the shared buffer.
    p_.son = son;
    asc_.clear();
    result_to_line().copy(&son, &asc_);
    asc_.TOPLAM = std::to_string(son.TOPLAM);
    fill_from_applicant();
    if (p_.end_requested) {
      ended = true;
      return false;
    }
    const Status appended = file_.append(fixed_width_line(&asc_, ASC::layout()));
    // A file that refuses a line refuses the next ones too: one report.
    if (!appended) {
      stop(with_file(under_final_name(appended)));
      ended = true;
      return false;
    }
    ++written_;
    if (applicant_copied_) ++found_;
    ++p_.GLO.I;
    progress_step();
    return true;
  });
  if (ended) return false;
  if (s.is(Code::NoRecord)) return true;
  // A failed read of the result file ends the export: the lines would not be
  // every result's.
  stop(with_file(s));
  return false;
}

void AsciiExport::open_applicants() {
  applicants_ready_ = p_.BURS().is_open();
  if (!applicants_ready_) {
    const Status s = p_.BURS().open(database::read_connection_setting(p_.registry_file));
    if (!s) {
      ++failures_;
      frontend_.message(std::string(kTableOpenFailedText) + s.text() +
                        "\nDosyaya sonuç dosyasındaki bilgiler yazılacak.");
      return;
    }
    opened_applicants_ = true;
    applicants_ready_ = true;
  }
  const Status s = p_.BURS().prepare(kApplicantQuery);
  if (s) return;
  applicants_ready_ = false;
  report_database(s);
}

void AsciiExport::close_applicants() {
  if (!opened_applicants_) return;
  opened_applicants_ = false;
  applicants_ready_ = false;
  p_.BURS().close();
}

void AsciiExport::fill_from_applicant() {
  applicant_copied_ = false;
  if (!applicants_ready_) return;
  // Only a row with exactly the result's number is copied: a result whose
  // own number is blank or not one has none.
  const auto number = database::student_number(p_.son.OGRNO.view());
  if (!number) return;
  Status s = p_.BURS().execute(applicant_lookup_params(p_.son.OGRNO.view()));
  if (!s) return report_database(s);
  for (;;) {
    s = p_.BURS().next(p_.brs);
    if (s.is(Code::NoRecord)) return;
    if (!s) return report_database(s);
    // The number as the database holds it, as the evaluation reads it: a
    // longer one, cut to the field, would pass for the result's.
    std::string_view as_read = p_.BURS().number_as_read();
    if (as_read.empty()) as_read = p_.brs.OGRNO.view();
    if (database::student_number(as_read) != number) continue;
    applicant_to_line().copy(&p_.brs, &asc_);
    asc_.TOPLAM = std::to_string(p_.son.TOPLAM);
    applicant_copied_ = true;
  }
}

void AsciiExport::report_database(const Status& s) {
  if (database_reported_) return;
  database_reported_ = true;
  ++failures_;
  frontend_.message(std::string(kTableReadFailedText) + s.text());
}

}  // namespace burs::outputs
