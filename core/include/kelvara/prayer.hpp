// The prayer-time engine: Egyptian General Authority of Survey angles (Fajr 19.5°, Isha 17.5°),
// one solar position per day, times as "HH:MM" wall-clock strings of the given offset.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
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

// Where the sun stays above 19.5° or 17.5° below the horizon all night (above about 48.5° in
// summer), or the angle gives a time deep in a short night, a rule bounds Fajr and Isha by a
// portion p of the night (Maghrib to the next Sunrise): Fajr is not earlier than Sunrise - p *
// night, and Isha not later than Maghrib + p * night. A time the angle gives inside that bound is
// kept; a missing time or one beyond it becomes the bound. Imsak follows the bounded Fajr; the
// other times, and the last third, do not depend on the rule. Without a Sunrise or a Maghrib
// (midnight sun, polar night) there is no night to divide and nothing changes.
enum class HighLatRule {
  kNone,     // the angles alone: a time the sun never reaches stays "--:--"
  kMiddle,   // p = 1/2: Fajr and Isha no further than the middle of the night
  kSeventh,  // p = 1/7: Fajr in the last seventh of the night, Isha in the first
  kAngle,    // p = angle / 60: 19.5/60 of the night for Fajr, 17.5/60 for Isha
};

// The rules' names, in the enum's order.
inline constexpr std::array<std::string_view, 4> kHighLatRuleNames = {"none", "middle", "seventh",
                                                                      "angle"};

// The rule named `name` (exactly one of kHighLatRuleNames); nullopt for anything else.
std::optional<HighLatRule> highLatRuleNamed(std::string_view name);

// A day's record under a rule, and which of its times the rule changed: bit i stands for
// kTimeKeys[i], set when the time differs from the one the angles alone give (only Fajr, Isha
// and Imsak can be).
struct DayRecord {
  Times times;
  std::bitset<kTimeCount> adjusted;
};

// timesFor under `rule`; HighLatRule::kNone gives timesFor's record and no adjusted time.
DayRecord recordFor(int year, int month, int day, double lat, double lon, double offsetHours,
                    int asrFactor, HighLatRule rule);

// timesJson's object with one more key, "adjusted": the keys the rule changed, in record order
// ({...,"Lastthird":"02:16","adjusted":["Fajr","Isha","Imsak"]}; [] when none).
std::string recordJson(const DayRecord& record);

}  // namespace kelvara
