#pragma once

// Values as the workbook's properties take them: numbers from texts that read
// as numbers, truth from numbers and from "True"/"False", the constants of
// the alignments and line styles, and what one cell may hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sheets/automation.h"
#include "sheets/workbook.h"

namespace burs::sheets {

// The value as text: texts as they are, whole numbers in decimal, real
// numbers in the shortest decimal form that reads back equal.
std::string value_text(const Value& v);

namespace detail {

// The most characters (UTF-16 units) a cell holds.
constexpr std::size_t kMaxCellChars = 32767;
// What stands for a character the format cannot hold, and ends a cut text.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
inline constexpr std::string_view kCutMark = "\xE2\x80\xA6";      // U+2026, "…"

bool equal_ignoring_case(std::string_view a, std::string_view b);
std::string_view trimmed(std::string_view s);
std::optional<double> as_number(const Value& v);
// Whole numbers for the properties that take a constant; a real number is
// rounded to the nearest, as the application converts it.
std::optional<std::int64_t> as_whole(const Value& v);
std::optional<bool> as_bool(const Value& v);
// True when `s` is well-formed UTF-8 of characters that XML 1.0 allows (no
// control character but tab, line feed and carriage return; no U+FFFE,
// U+FFFF) and fits in one cell.
bool fits_a_cell(std::string_view s);
// What the format can hold of `s`: every character it cannot hold (each
// byte of invalid UTF-8, an encoded surrogate, a control character other
// than tab and the line breaks, U+FFFE, U+FFFF) replaced by kReplacement,
// and a text longer than `max_units` UTF-16 units cut to end in kCutMark
// within them.
std::string cell_text(std::string_view s, std::size_t max_units = kMaxCellChars);
std::optional<HAlign> horizontal_of(std::int64_t v);
std::optional<VAlign> vertical_of(std::int64_t v);
std::optional<LineStyle> line_style_of(std::int64_t v);

}  // namespace detail
}  // namespace burs::sheets
