// Julian dates against published values.
#include "kelvara/julian.hpp"

#include <gtest/gtest.h>

namespace {
// The expected jd is for 0h of the date, half a day before the noon where a Julian day begins, so
// each row ends in .5: noon 2451545.0 gives 2451544.5.
struct Case {
  int y, m, d;
  double jd;
  const char* source;
};

TEST(JulianDate, KnownDays) {
  const Case cases[] = {
      {2025, 3, 21, 2460755.5, "Cairo example day of the prayer engine"},
      {2000, 1, 1, 2451544.5, "J2000.0 epoch is 2451545.0 at noon"},
      {1957, 10, 4, 2436115.5, "Meeus, Astronomical Algorithms, example 7.a (4.81 d later)"},
      {1582, 10, 15, 2299160.5, "first day of the Gregorian calendar"},
      {2024, 2, 29, 2460369.5, "leap day (January/February counted in the year before)"},
      {2026, 12, 31, 2461405.5, "last day of a year"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(kelvara::julianDate(c.y, c.m, c.d), c.jd)
        << c.y << "-" << c.m << "-" << c.d << " (" << c.source << ")";
  }
}

TEST(JulianDate, ConsecutiveDaysDifferByOne) {
  // Every day of 1900..2100 follows the one before by exactly one.
  double prev = kelvara::julianDate(1900, 1, 1);
  const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int y = 1900; y <= 2100; ++y)
    for (int m = 1; m <= 12; ++m) {
      // The bool adds 1 to February's 28 in a Gregorian leap year: 2000 gets 29, while 1900 and
      // 2100 stay at 28.
      int n = mdays[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
      // Starts at 2 January 1900, because prev already holds the 1st.
      for (int d = (y == 1900 && m == 1 ? 2 : 1); d <= n; ++d) {
        const double jd = kelvara::julianDate(y, m, d);
        // Stops at the first bad step, which names the later of the two days.
        ASSERT_DOUBLE_EQ(jd - prev, 1.0) << y << "-" << m << "-" << d;
        prev = jd;
      }
    }
}
}  // namespace
