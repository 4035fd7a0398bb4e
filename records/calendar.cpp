#include "records/calendar.h"

#include <cstdio>

namespace burs {
namespace {

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's
// algorithm), and back.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

CivilDate civil_from_days(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

const long long kEpoch = days_from_civil(1800, 12, 28);

}  // namespace

DayNumber day_number(int year, int month, int day) {
  return static_cast<DayNumber>(days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                kEpoch);
}

CivilDate civil_date(DayNumber n) { return civil_from_days(static_cast<long long>(n) + kEpoch); }

int weekday(DayNumber n) {
  const int r = n % 7;
  return r < 0 ? r + 7 : r;
}

const char* weekday_name(DayNumber n) {
  static const char* const kNames[7] = {"PAZAR", "PAZARTESI", "SALI", "CARSAMBA", "PERSEMBE", "CUMA", "CUMARTESI"};
  return kNames[weekday(n)];
}

std::string format_date(DayNumber n) {
  const CivilDate c = civil_date(n);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.day, c.month, c.year);
  return buf;
}

DayNumber parse_iso_date(std::string_view t) {
  int y = 0, m = 0, d = 0;
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return 0;
  auto digits = [&](std::size_t from, std::size_t len, int& out) {
    out = 0;
    for (std::size_t i = from; i < from + len; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      out = out * 10 + (t[i] - '0');
    }
    return true;
  };
  if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return 0;
  if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
  if (civil_date(day_number(y, m, d)) != CivilDate{y, m, d}) return 0;
  return day_number(y, m, d);
}

}  // namespace burs
