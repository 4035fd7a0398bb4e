#pragma once

// The values the database hands over for a row, put into the applicant
// record's fields: texts (already in Windows-1254) by the field's kind, and
// dates as days.

#include <optional>
#include <string>
#include <string_view>

#include "records/layout.h"
#include "records/result_records.h"

namespace burs::database {

// A whole number written as text ("1", " 1 ", "1.00"); nothing for anything
// else.
std::optional<long long> parse_number(std::string_view s);

// Field `f` of `rec` from the text the database gave for it. A number out of
// the field's range is 0; the picture field (the student number) takes a
// number in its form, anything else as read, and `number_as_read` receives
// the text as it came.
void set_field_from_text(const Field& f, const std::string& text, BRS& rec, std::string& number_as_read);

// A date field from the database's date; 0 for NULL or a year 0.
void set_date_field(const Field& f, bool null, int year, int month, int day, BRS& rec);

}  // namespace burs::database
