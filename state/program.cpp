#include "state/program.h"

#include "database/odbc_applicant_table.h"

namespace burs {

Program::Program() : Program(store::Environment{}) {}

Program::Program(const store::Environment& files) : Program(database::make_odbc_applicant_table(), files) {}

Program::Program(std::unique_ptr<database::Applicants> applicants, const store::Environment& files)
    : SONUC(files), RAPOR(store::ranking_file_kind(), files), applicants_(std::move(applicants)) {
  applicants_->take_setting_from(registry_file);
}

Program::~Program() { close_files(); }

void Program::close_files() {
  applicants_->close();
  // When the program is ending early, what the file keeps is noted for the
  // last line (the frame may close the file before that line is said).
  if (end_requested && SONUC.is_open()) {
    long long n = 0;
    closed_ = SONUC.name() + " kapatıldı";
    if (SONUC.count(n)) closed_ += ", içinde " + std::to_string(n) + " sonuç kayıtlı";
    closed_ += "; ";
  }
  // The close merges the result file's log into it.
  SONUC.close();
}

std::string Program::close_files_saying_what_was_kept() {
  end_requested = true;
  close_files();
  return closed_ + "yarım kalan dosya bırakılmadı.";
}

std::string Program::close_files_after_stop(std::string_view signal) {
  return "İş durduruldu (" + std::string(signal) + "): " + close_files_saying_what_was_kept();
}

}  // namespace burs
