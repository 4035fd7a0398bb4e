#include "state/program.h"

#include "database/odbc_applicant_table.h"

namespace burs {

Program::Program() : Program(database::make_odbc_applicant_table()) {}

Program::Program(std::unique_ptr<database::Applicants> applicants)
    : RAPOR(store::ranking_file_kind()), applicants_(std::move(applicants)) {}

Program::~Program() { close_files(); }

void Program::close_files() {
  applicants_->close();
  SONUC.close();
}

std::string Program::close_files_saying_what_was_kept() {
  std::string kept;
  if (SONUC.is_open()) {
    long long n = 0;
    kept = SONUC.name() + " kapatıldı";
    if (SONUC.count(n)) kept += ", içinde " + std::to_string(n) + " sonuç kayıtlı";
    kept += "; ";
  }
  // The close merges the result file's log into it.
  close_files();
  return kept + "yarım kalan dosya bırakılmadı.";
}

std::string Program::close_files_after_stop(std::string_view signal) {
  return "İş durduruldu (" + std::string(signal) + "): " + close_files_saying_what_was_kept();
}

}  // namespace burs
