#pragma once

// The answers that earn the most points in every criterion of the scoring:
// an applicant who gives all of them scores 861, the highest total there is.
// The demo database's first applicant and the tests use them.

#include <span>

#include "records/result_records.h"

namespace burs {

struct Answer {
  const char* field;  // applicant record field
  const char* code;
};

std::span<const Answer> best_answers();
// Gives those answers in an applicant record.
void set_best_answers(BRS& applicant);

}  // namespace burs
