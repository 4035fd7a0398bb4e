#include "records/calendar.h"

#include <gtest/gtest.h>

namespace burs {
namespace {

TEST(Calendar, DayZeroIsSundayTwentyEighthDecember1800) {
  EXPECT_EQ(day_number(1800, 12, 28), 0);
  EXPECT_EQ(weekday(0), 0);
  EXPECT_EQ(civil_date(0), (CivilDate{1800, 12, 28}));
}

TEST(Calendar, WeekdayNames) {
  struct Case {
    int y, m, d;
    const char* name;
  } cases[] = {
      {2024, 1, 1, "PAZARTESI"},   {2024, 1, 7, "PAZAR"}, {2024, 1, 2, "SALI"},      {2024, 1, 3, "CARSAMBA"},
      {2024, 1, 4, "PERSEMBE"},    {2024, 1, 5, "CUMA"},  {2024, 1, 6, "CUMARTESI"}, {2000, 2, 29, "SALI"},
      {1800, 12, 27, "CUMARTESI"},  // day -1: the remainder still lies in 0..6
  };
  for (const auto& c : cases)
    EXPECT_STREQ(weekday_name(day_number(c.y, c.m, c.d)), c.name) << c.y << "-" << c.m << "-" << c.d;
}

TEST(Calendar, RoundTripAndFormat) {
  for (DayNumber n : {1, 59, 60, 365, 36524, 80000, 84000})
    EXPECT_EQ(day_number(civil_date(n).year, civil_date(n).month, civil_date(n).day), n);
  EXPECT_EQ(format_date(day_number(2024, 1, 1)), "01/01/2024");
  EXPECT_EQ(parse_iso_date("2024-01-01"), day_number(2024, 1, 1));
  EXPECT_EQ(parse_iso_date("2023-02-29"), 0);
  EXPECT_EQ(parse_iso_date("bozuk"), 0);
}

}  // namespace
}  // namespace burs
