#pragma once

// Day numbers: whole days counted from 28 December 1800 (day 0, a Sunday).

#include <string>

#include "records/fields.h"

namespace burs {

struct CivilDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

DayNumber day_number(int year, int month, int day);
CivilDate civil_date(DayNumber n);

// 0 = Sunday ... 6 = Saturday; the remainder taken so that it lies in 0..6.
int weekday(DayNumber n);

// The weekday names of the status bar: "PAZAR", "PAZARTESI", ...
const char* weekday_name(DayNumber n);

// "dd/mm/yyyy"
std::string format_date(DayNumber n);

// "YYYY-MM-DD" to a day number; 0 when the text is not such a date.
DayNumber parse_iso_date(std::string_view text);

}  // namespace burs
