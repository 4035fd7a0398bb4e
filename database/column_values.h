#pragma once

// The values the database hands over for a row, put into the applicant
// record's fields: texts (already in Windows-1254) by the field's kind, and
// dates as days.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/layout.h"
#include "records/result_records.h"

namespace burs::database {

// How a value that the database gave was changed to fit its field; what is
// done with it stays the same, but the office is told how often.
enum class ValueChange : std::uint8_t {
  None,
  CutAtNul,     // a NUL ended the text: what followed it is left out
  Unencodable,  // characters Windows-1254 has not (or a broken text) became '?'
  Binary,       // a binary value (BLOB) taken as the text of its hex digits
  NotADate,     // a value that is no date became 0
  NotANumber,   // a value that is no whole number of the field's range became 0
};
inline constexpr std::size_t kValueChangeKinds = 6;

// What happened to a text on its way into the record: `units` the wide text
// as the driver gave it, `cp1254` the same converted to Windows-1254.
ValueChange text_change(std::u16string_view units, std::string_view cp1254);

// A whole number written as text ("1", " 1 ", "1.00"); nothing for anything
// else.
std::optional<long long> parse_number(std::string_view s);

// Field `f` of `rec` from the text the database gave for it. A number out of
// the field's range is 0; the picture field (the student number) takes a
// number in its form, anything else as read, and `number_as_read` receives
// the text as it came. NotADate or NotANumber when a text that is not blank
// became 0.
ValueChange set_field_from_text(const Field& f, const std::string& text, BRS& rec, std::string& number_as_read);

// A date field from the database's date; 0 for NULL or a year 0 (then
// NotADate).
ValueChange set_date_field(const Field& f, bool null, int year, int month, int day, BRS& rec);

}  // namespace burs::database
