#pragma once

// The answers that earn the most points in every criterion of the scoring:
// an applicant who gives all of them scores 861, the highest total there is.
// The demo database's first applicant and the tests use them.

#include <cstdint>
#include <span>

#include "records/result_records.h"

namespace burs {

// The highest total the scoring can give: the sum of every criterion's
// highest points. Kept here, below the scoring, for the forms that check a
// score typed by hand; the scoring's tests hold it to the table.
inline constexpr std::int32_t kHighestScoringTotal = 861;

struct Answer {
  const char* field;  // applicant record field
  const char* code;
};

std::span<const Answer> best_answers();
// Gives those answers in an applicant record.
void set_best_answers(BRS& applicant);

}  // namespace burs
