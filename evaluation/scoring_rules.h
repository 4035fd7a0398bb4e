#pragma once

// The scoring of one applicant: 37 criteria in a fixed order, each reading one
// field of the applicant record and giving fixed points for each answer code
// it knows (0 for any other value). The total is the sum of the points.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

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

// The 37 criteria in the order in which they are scored.
std::span<const Criterion> criteria();
// The occupation tables of criteria 10 (father) and 12 (mother).
std::span<const CodePoints> father_occupation_points();
std::span<const CodePoints> mother_occupation_points();

// An answer matches a code when both are equal as fixed-width texts: trailing
// spaces never matter, leading ones and case do. The first match decides.
std::int16_t points_for(std::span<const CodePoints> codes, std::string_view answer);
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

// Scores one applicant without showing anything.
RunningTotal score(const BRS& brs);

// Scores one applicant as the evaluation window does: adds 1 to GLO:I; per
// criterion zone 1 shows its label and zone 2 "points/running total", with a
// redraw; at the end zone 1 "TOPLAM", zone 2 GLO:I, zone 3 the running total.
RunningTotal score(const BRS& brs, Globals& glo, ui::Window& window);

}  // namespace burs::evaluation
