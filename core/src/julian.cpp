// Julian dates of Gregorian calendar days.
#include "kelvara/julian.hpp"

#include <cmath>

namespace kelvara {

double julianDate(int year, int month, int day) {
  double y = year;
  double m = month;
  if (month <= 2) {
    y -= 1;
    m += 12;
  }
  const double a = std::floor(y / 100.0);
  const double b = 2.0 - a + std::floor(a / 4.0);
  return std::floor(365.25 * (y + 4716.0)) + std::floor(30.6001 * (m + 1.0)) + day + b - 1524.5;
}

}  // namespace kelvara
