#include "state/program.h"

#include "database/odbc_applicant_table.h"
#include "state/stop_prompt.h"

namespace burs {

Program::Program() : Program(database::make_odbc_applicant_table()) {}

Program::Program(std::unique_ptr<database::Applicants> applicants)
    : SONUC(store::result_file_kind()), RAPOR(store::ranking_file_kind()), applicants_(std::move(applicants)) {
  SONUC.set_name("Sonuc.tps");
}

Program::~Program() { close_files(); }

void Program::close_files() {
  applicants_->close();
  SONUC.close();
}

bool go_on_after_stop(Program& p, ui::Prompts& prompts, std::string_view text) {
  if (prompts.stop(text) == ui::StopAnswer::GoOn) return true;
  p.end_requested = true;
  return false;
}

}  // namespace burs
