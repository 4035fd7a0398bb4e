#pragma once

// The local time of day and the clock that reads it. The windows' clocks
// show it, and outputs may name files by it; a test hands in a clock of its
// own.

#include <functional>
#include <string>

#include "records/calendar.h"

namespace burs {

// A moment of local time as the clock shows it: the date, then the time of
// day ({2024, 1, 7, 9, 5, 3} is 7 January 2024, 09:05:03).
struct LocalTime : CivilDate {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// What reads the local time; an empty one stands for local_now.
using Clock = std::function<LocalTime()>;

// The computer's local time now.
LocalTime local_now();
// "hh:mm:ss", 24-hour clock.
std::string format_time(const LocalTime& t);

}  // namespace burs
