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

}  // namespace burs
