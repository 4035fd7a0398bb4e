#pragma once

// The scoring of one applicant: 37 criteria in a fixed order, each reading one
// field of the applicant record and giving fixed points for each answer code
// it knows (0 for any other value). The total is the sum of the points. The
// result record carries the same answers, so a stored result is scored again
// by the same walk of the same table (the score receipt).

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "records/layout.h"
#include "records/result_records.h"

namespace burs {
struct Globals;
namespace ui {
class Window;
}
}  // namespace burs

namespace burs::evaluation {

struct CodePoints {
  std::string_view code;
  std::int16_t points;
};

// How a criterion finds its points: in its own codes, or in one of the two
// occupation tables.
enum class Lookup : std::uint8_t { Codes, FatherOccupation, MotherOccupation };

struct Criterion {
  std::string_view field;  // field of the applicant record
  std::string_view label;  // shown in zone 1 while the criterion is scored
  Lookup lookup;
  std::span<const CodePoints> codes;  // for Lookup::Codes
};

inline constexpr std::size_t kCriterionCount = 37;

// The 37 criteria in the order in which they are scored.
std::span<const Criterion> criteria();
// The occupation tables of criteria 10 (father) and 12 (mother).
std::span<const CodePoints> father_occupation_points();
std::span<const CodePoints> mother_occupation_points();

// An answer matches a code when both are equal as fixed-width texts: trailing
// spaces never matter, leading ones and case do. The first match decides.
std::int16_t points_for(std::span<const CodePoints> codes, std::string_view answer);
// The codes a criterion recognises (its own, or its occupation table's).
std::span<const CodePoints> codes_of(const Criterion& c);
// Whether `answer` is one of them as it stands (trailing spaces aside).
bool recognised(const Criterion& c, std::string_view answer);
// The recognised code that `answer` (Windows-1254) would be after trimming
// blanks or changing case (Turkish rules), when it is not one as it stands;
// empty otherwise: "e" gives "E", " 1" gives "1", "E" and "X" nothing.
std::string_view read_only_when_retyped(const Criterion& c, std::string_view answer);

// Points of one criterion for an answer (the answer up to the NUL for
// NUL-terminated fields).
std::int16_t points_for(const Criterion& c, std::string_view answer);

// The running total: a whole number written in decimal from the left,
// without leading zeros, filled with spaces to 8 characters ("125     ").
class RunningTotal {
 public:
  RunningTotal() { reset(); }
  void reset() { set(0); }
  void add(std::int32_t points) { set(value_ + points); }
  std::int32_t value() const { return value_; }
  std::string_view text() const { return {text_.data(), text_.size()}; }  // all 8 characters
  std::string_view digits() const;                                        // without trailing spaces

 private:
  void set(std::int32_t v);
  std::int32_t value_ = 0;
  std::array<char, 8> text_{};
};

// The criteria's fields in the layout of R, in the order of criteria(),
// resolved by name once. Defined for the applicant record BRS and the result
// record SON, which both carry every field scored.
template <class R>
const std::array<const Field*, kCriterionCount>& criterion_fields();

// One criterion as the walk scores it.
struct ScoredCriterion {
  std::size_t index;  // 0 to 36, the place in criteria()
  const Criterion& criterion;
  const Field& field;         // the field read, in the record's layout
  std::string_view answer;    // as read: trailing spaces removed, up to the NUL
  std::int16_t points;        // of this criterion
  const RunningTotal& total;  // with this criterion's points added
};

// The one walk of the criteria: scores the answers of `record` (a BRS or a
// SON) criterion by criterion, in order, calls `each` with every criterion
// scored, and returns the total. The evaluation's score and the receipt of a
// stored result both go through it.
template <class R, class Each>
RunningTotal walk_criteria(const R& record, Each&& each) {
  RunningTotal total;
  const auto& fields = criterion_fields<R>();
  const std::span<const Criterion> list = criteria();
  for (std::size_t i = 0; i < kCriterionCount; ++i) {
    const std::string_view answer = field_text(&record, *fields[i]);
    const std::int16_t points = points_for(list[i], answer);
    total.add(points);
    each(ScoredCriterion{i, list[i], *fields[i], answer, points, total});
  }
  return total;
}

// Scores one applicant without showing anything.
RunningTotal score(const BRS& brs);

// Scores one applicant as the evaluation window does: adds 1 to GLO:I; per
// criterion zone 1 shows its label and zone 2 "points/running total", with a
// redraw; at the end zone 1 "TOPLAM", zone 2 GLO:I, zone 3 the running total.
RunningTotal score(const BRS& brs, Globals& glo, ui::Window& window);

}  // namespace burs::evaluation
