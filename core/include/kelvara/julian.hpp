// Julian dates of Gregorian calendar days (the prayer-time engine's day origin).
#pragma once

namespace kelvara {

// Julian date at 0h UT of the Gregorian day y-m-d (standard Meeus formula).
double julianDate(int year, int month, int day);

}  // namespace kelvara
