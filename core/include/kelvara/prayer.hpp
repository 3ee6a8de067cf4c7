// The prayer-time engine: Egyptian General Authority of Survey angles (Fajr 19.5°, Isha 17.5°),
// one solar position per day, times as "HH:MM" wall-clock strings of the given offset.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara {

// Sun's declination (degrees) and equation of time (hours) for a Julian date.
struct SolarPosition {
  double declination;
  double equationOfTime;
};
SolarPosition solarPosition(double jd);

// The six times of one day as hours after local midnight in [0, 24); NaN when the sun never
// reaches the time's angle at that place on that day.
struct DayTimes {
  double fajr, sunrise, dhuhr, asr, maghrib, isha;
};

// Day times for the calendar day whose Julian date (0h UT) is `jd`. Latitude and longitude in
// decimal degrees (north and east positive), offset in hours east of UTC, Asr shadow factor 1
// (Shafi'i, Maliki, Hanbali) or 2 (Hanafi).
DayTimes dayTimes(double jd, double lat, double lon, double offsetHours, int asrFactor);

// Hours as "HH:MM", rounded to the nearest minute (half a minute up), wrapped into one day;
// "--:--" for NaN or infinity.
std::string formatTime(double hours);

inline constexpr std::string_view kNoTime = "--:--";

// The day's record, in display order.
inline constexpr std::size_t kTimeCount = 8;
inline constexpr std::array<std::string_view, kTimeCount> kTimeKeys = {
    "Fajr", "Sunrise", "Dhuhr", "Asr", "Maghrib", "Isha", "Imsak", "Lastthird"};

// Formatted times keyed like kTimeKeys: the six day times, Imsak (Fajr minus 10 minutes) and
// the start of the last third of the night (Maghrib plus two thirds of the way to tomorrow's
// Sunrise).
using Times = std::array<std::string, kTimeCount>;

// The record for the Gregorian day year-month-day; only that calendar day is used.
Times timesFor(int year, int month, int day, double lat, double lon, double offsetHours,
               int asrFactor);

// {"Fajr":"04:31",...,"Lastthird":"02:00"}: the record as one JSON object, keys in order.
std::string timesJson(const Times& times);

}  // namespace kelvara
