// The prayer-time engine: the shared vector files, the formatter, and invariants over every day of
// a year at every built-in city.
#include "kelvara/prayer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "json_file.hpp"
#include "kelvara/cities.hpp"
#include "kelvara/julian.hpp"

namespace {

using kelvara::testing::Json;

// ---- helpers ------------------------------------------------------------------------------------

int keyIndex(const std::string& key) {
  for (std::size_t i = 0; i < kelvara::kTimeCount; ++i)
    if (kelvara::kTimeKeys[i] == key) return static_cast<int>(i);
  return -1;
}

// Minutes after midnight of "HH:MM", -1 for "--:--"; fails the test on anything else.
int minutesOf(const std::string& t) {
  if (t == kelvara::kNoTime) return -1;
  EXPECT_EQ(t.size(), 5u) << t;
  if (t.size() != 5 || t[2] != ':') return -2;
  const int h = std::stoi(t.substr(0, 2)), m = std::stoi(t.substr(3, 2));
  EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60) << t;
  return h * 60 + m;
}

// Signed hours from Dhuhr, in [-12, 12): orders the times of one day across midnight.
double fromNoon(double h, double dhuhr) {
  const double d = h - dhuhr + 12.0;
  return d - 24.0 * std::floor(d / 24.0) - 12.0;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return n[m - 1] + (m == 2 && isLeap(y));
}

// ---- the vector files -------------------------------------------------------------------------

// Run from the source root (ctest sets the working directory); the browser suite reads the
// same files.
const std::filesystem::path kVectorDir = "tests/vectors/prayer";

std::vector<std::pair<std::string, Json>> loadVectorFiles() {
  std::vector<std::pair<std::string, Json>> files;
  for (const auto& e : std::filesystem::directory_iterator(kVectorDir)) {
    if (e.path().extension() != ".json") continue;
    files.emplace_back(e.path().filename().string(), kelvara::testing::readJsonFile(e.path()));
  }
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return files;
}

// One case of a vector file: its times against the engine's.
void checkCase(const std::string& file, const Json& c, int& checked) {
  const std::string date = c.at("date").get<std::string>();
  const int asrFactor = c.at("asrFactor").get<int>();
  const std::string where = file + ": " + c.at("place").get<std::string>() + " " + date +
                            " factor " + std::to_string(asrFactor);
  ASSERT_FALSE(c.at("source").get<std::string>().empty()) << where;
  const int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2)),
            d = std::stoi(date.substr(8, 2));
  if (c.contains("julianDate")) {
    EXPECT_DOUBLE_EQ(kelvara::julianDate(y, m, d), c.at("julianDate").get<double>()) << where;
  }
  const double lat = c.at("lat").get<double>(), lon = c.at("lon").get<double>(),
               offset = c.at("offset").get<double>();
  const auto t = kelvara::timesFor(y, m, d, lat, lon, offset, asrFactor);
  const auto checkTimes = [&](const kelvara::Times& got, const Json& expected,
                              const std::string& label) {
    ASSERT_TRUE(expected.is_object() && !expected.empty()) << label;
    for (const auto& [key, want] : expected.items()) {
      const int k = keyIndex(key);
      ASSERT_GE(k, 0) << label << ": unknown key " << key;
      EXPECT_EQ(got[k], want.get<std::string>()) << label << ": " << key;
      ++checked;
    }
  };
  checkTimes(t, c.at("expected"), where);
  // With no rule, the record is timesFor's and nothing is adjusted.
  const auto plain =
      kelvara::recordFor(y, m, d, lat, lon, offset, asrFactor, kelvara::HighLatRule::kNone);
  EXPECT_EQ(plain.times, t) << where;
  EXPECT_TRUE(plain.adjusted.none()) << where;
  if (!c.contains("rules")) return;
  // Each rule's record, and exactly the keys it adjusted.
  for (const auto& [name, r] : c.at("rules").items()) {
    const auto rule = kelvara::highLatRuleNamed(name);
    ASSERT_TRUE(rule.has_value()) << where << ": unknown rule " << name;
    const auto got = kelvara::recordFor(y, m, d, lat, lon, offset, asrFactor, *rule);
    checkTimes(got.times, r.at("expected"), where + " rule " + name);
    std::vector<std::string> adjusted;
    for (std::size_t k = 0; k < kelvara::kTimeCount; ++k)
      if (got.adjusted[k]) adjusted.emplace_back(kelvara::kTimeKeys[k]);
    EXPECT_EQ(adjusted, r.at("adjusted").get<std::vector<std::string>>())
        << where << " rule " << name;
  }
}

TEST(PrayerVectors, EveryCaseOfEveryFile) {
  ASSERT_TRUE(std::filesystem::is_directory(kVectorDir))
      << "run from the source root: " << kVectorDir;
  const auto files = loadVectorFiles();
  ASSERT_GE(files.size(), 3u) << "examples.json, high-latitude.json and reference.json expected";
  int checked = 0;
  for (const auto& [file, doc] : files) {
    const Json& cases = doc.at("cases");
    ASSERT_TRUE(cases.is_array() && !cases.empty()) << file;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // A missing key or a value of the wrong type names the case rather than ending the test.
      try {
        checkCase(file, cases[i], checked);
      } catch (const std::exception& e) {
        ADD_FAILURE() << file << " case " << i << ": " << e.what();
      }
    }
  }
  EXPECT_GE(checked, 200);
}

TEST(PrayerVectors, ReaderRefusesMalformedText) {
  // What a slip of the keyboard leaves in a vector file: each must throw, naming the file.
  const struct {
    const char* text;
    const char* what;
  } cases[] = {
      {R"({"lat": 30.04.427})", "number with two decimal points"},
      {R"({"lat": 30.04,})", "trailing comma in an object"},
      {R"([1, 2,])", "trailing comma in an array"},
      {"{\"lat\": 30.04}\n}", "text after the value"},
      {R"({"lat": 30.04)", "unclosed object"},
      {R"({"lat": .5})", "number without a leading digit"},
      {R"({"lat": 30.04, "lat": 30.05})", "repeated key"},
      {R"({"expected": {"Fajr": "04:31", "Fajr": "04:32"}})", "repeated key in an inner object"},
      {R"({'lat': 1})", "single quotes"},
      {R"({"lat": NaN})", "NaN"},
      {"", "empty file"},
  };
  for (const auto& c : cases) {
    try {
      kelvara::testing::parseJson(c.text, "vectors/bad.json");
      ADD_FAILURE() << c.what << ": accepted " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("vectors/bad.json: "))
          << c.what << ": " << e.what();
    }
  }
  // The same keys in different objects are not repeats.
  EXPECT_EQ(kelvara::testing::parseJson(R"([{"a": 1}, {"a": 2, "b": {"a": 3}}])", "ok.json")
                .at(1)
                .at("b")
                .at("a"),
            3);
}

TEST(PrayerVectors, TableCitiesUseTheTableCoordinates) {
  // The reference cases were typed separately from the city table; they must agree.
  int matched = 0;
  for (const auto& [file, doc] : loadVectorFiles())
    for (const Json& c : doc.at("cases"))
      for (const auto& city : kelvara::kCities)
        if (city.city == c.at("place").get<std::string>()) {
          EXPECT_EQ(city.lat, c.at("lat").get<double>()) << file << ": " << city.city;
          EXPECT_EQ(city.lon, c.at("lon").get<double>()) << file << ": " << city.city;
          EXPECT_EQ(city.tz, c.at("zone").get<std::string>()) << file << ": " << city.city;
          ++matched;
        }
  EXPECT_GE(matched, 20);
}

// ---- formatting ---------------------------------------------------------------------------------

TEST(PrayerFormat, Table) {
  const double nan = std::nan("");
  const struct {
    double hours;
    const char* text;
    const char* why;
  } cases[] = {
      {0.0, "00:00", "midnight"},
      {4.5, "04:30", "half past"},
      {12.0 + 29.0 / 3600, "12:00", "29 s rounds down"},
      {12.0 + 31.0 / 3600, "12:01", "31 s rounds up"},
      {23.0 + 59.0 / 60 + 20.0 / 3600, "23:59", "23:59:20 stays"},
      {23.0 + 59.0 / 60 + 40.0 / 3600, "00:00", "23:59:40 wraps to 00:00, never 24:00"},
      {24.0 - 1.0 / 120, "00:00", "exactly half a minute before midnight rounds up"},
      {-1.0 / 120, "00:00", "half a minute before midnight, from below zero"},
      {-10.0 / 60, "23:50", "Imsak ten minutes before a Fajr at midnight"},
      {24.5, "00:30", "after midnight of the next day (last third of the night)"},
      {47.99, "23:59", "two days' worth"},
      {nan, "--:--", "angle never reached"},
      {HUGE_VAL, "--:--", "infinity"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kelvara::formatTime(c.hours), c.text) << c.why << " (" << c.hours << ")";
  // Any finite value, however absurd (a wrong offset), still formats as a time of day.
  EXPECT_GE(minutesOf(kelvara::formatTime(1e300)), 0);
  EXPECT_GE(minutesOf(kelvara::formatTime(-1e300)), 0);
}

TEST(PrayerFormat, NearestMinuteEverywhere) {
  // A dense sweep over four days' range, with extra density around midnight: always HH:MM with
  // H < 24 and M < 60, and never more than half a minute away from the value (around the clock).
  std::vector<double> values;
  for (int k = -2 * 24 * 3600; k <= 2 * 24 * 3600; k += 7)
    values.push_back(k / 3600.0 + 0.3 / 3600);
  for (int k = -2000; k <= 2000; ++k) values.push_back(k * 1e-6);
  for (int k = -2000; k <= 2000; ++k) values.push_back(24.0 + k * 1e-6);
  for (int k = -200; k <= 200; ++k) values.push_back(-1.0 / 120 + k * 1e-15);
  for (const double h : values) {
    const std::string t = kelvara::formatTime(h);
    const int m = minutesOf(t);
    ASSERT_GE(m, 0) << h << " -> " << t;
    double diff = std::fmod(h * 60.0 - m, 1440.0);
    if (diff < -720) diff += 1440;
    if (diff > 720) diff -= 1440;
    ASSERT_LE(std::fabs(diff), 0.5 + 1e-9) << h << " -> " << t;
  }
}

TEST(PrayerFormat, JsonRecordKeepsKeyOrder) {
  const auto t = kelvara::timesFor(2025, 3, 21, 30.04427, 31.23525, 2, 1);
  EXPECT_EQ(
      kelvara::timesJson(t),
      R"({"Fajr":"04:31","Sunrise":"05:58","Dhuhr":"12:02","Asr":"15:30","Maghrib":"18:07","Isha":"19:24","Imsak":"04:21","Lastthird":"02:00"})");
}

// ---- invariants over every day of a year, at every city ---------------------------------------

TEST(PrayerProperties, EveryDayOf2025AtEveryCity) {
  int days = 0, noFajr = 0;
  for (const auto& city : kelvara::kCities) {
    // The offset of the city's meridian: the invariants hold for any offset.
    const double offset = std::round(city.lon / 15.0);
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= daysIn(2025, m); ++d) {
        const std::string where =
            std::string(city.city) + " 2025-" + std::to_string(m) + "-" + std::to_string(d);
        const double jd = kelvara::julianDate(2025, m, d);
        const auto shafii = kelvara::dayTimes(jd, city.lat, city.lon, offset, 1);
        const auto hanafi = kelvara::dayTimes(jd, city.lat, city.lon, offset, 2);
        const auto next = kelvara::dayTimes(jd + 1, city.lat, city.lon, offset, 1);
        const double n = shafii.dhuhr;
        // Up to latitude 52.5 the sun rises and sets every day, and has an Asr in both schools.
        ASSERT_FALSE(std::isnan(shafii.sunrise) || std::isnan(shafii.maghrib) ||
                     std::isnan(shafii.asr) || std::isnan(hanafi.asr))
            << where;

        // Dhuhr is the sun's transit: within 17 minutes (the equation of time) of 12:00 mean time.
        EXPECT_LT(std::fabs(fromNoon(n, 12.0 + offset - city.lon / 15.0)), 17.0 / 60) << where;
        // Order of the day, read around noon so that times after midnight still compare.
        EXPECT_LT(fromNoon(shafii.sunrise, n), 0) << where;
        EXPECT_GT(fromNoon(shafii.asr, n), 0) << where;
        EXPECT_LT(fromNoon(shafii.asr, n), fromNoon(hanafi.asr, n))
            << where << ": Hanafi Asr is later";
        EXPECT_LT(fromNoon(hanafi.asr, n), fromNoon(shafii.maghrib, n)) << where;
        if (!std::isnan(shafii.fajr)) {
          EXPECT_LT(fromNoon(shafii.fajr, n), fromNoon(shafii.sunrise, n)) << where;
        } else {
          ++noFajr;
        }
        if (!std::isnan(shafii.isha)) {
          EXPECT_GT(fromNoon(shafii.isha, n), fromNoon(shafii.maghrib, n)) << where;
        }
        // Isha's 17.5 degrees come before Fajr's 19.5 are lost: no Isha implies no Fajr.
        if (std::isnan(shafii.isha)) {
          EXPECT_TRUE(std::isnan(shafii.fajr)) << where;
        }
        // Sunrise and sunset are symmetric about noon, as the one-position-per-day method
        // makes them.
        EXPECT_NEAR(fromNoon(shafii.sunrise, n), -fromNoon(shafii.maghrib, n), 1e-9) << where;

        const auto t = kelvara::timesFor(2025, m, d, city.lat, city.lon, offset, 1);
        const auto th = kelvara::timesFor(2025, m, d, city.lat, city.lon, offset, 2);
        const auto later = kelvara::timesFor(2025, m, d, city.lat, city.lon, offset + 1, 1);
        for (std::size_t k = 0; k < kelvara::kTimeCount; ++k) {
          // Only Asr depends on the school.
          if (kelvara::kTimeKeys[k] != "Asr") {
            EXPECT_EQ(t[k], th[k]) << where << " " << kelvara::kTimeKeys[k];
          }
          // One hour more of offset moves every time by exactly 60 minutes on the clock.
          const int a = minutesOf(t[k]), b = minutesOf(later[k]);
          if (a < 0) {
            EXPECT_EQ(b, -1) << where;
          } else {
            EXPECT_EQ(b, (a + 60) % 1440) << where << " " << kelvara::kTimeKeys[k];
          }
        }
        // Imsak is Fajr less ten minutes, and exists exactly when Fajr does.
        const int fajr = minutesOf(t[0]), imsak = minutesOf(t[6]);
        if (fajr < 0) {
          EXPECT_EQ(imsak, -1) << where;
        } else {
          EXPECT_EQ(imsak, (fajr - 10 + 1440) % 1440) << where;
        }
        // The last third starts two thirds of the way from Maghrib to tomorrow's Sunrise.
        const double night = std::fmod(next.sunrise - shafii.maghrib + 24.0, 24.0);
        const int third = minutesOf(t[7]);
        const int maghrib = minutesOf(t[4]), sunrise = minutesOf(kelvara::formatTime(next.sunrise));
        const int afterMaghrib = (third - maghrib + 1440) % 1440,
                  beforeSunrise = (sunrise - third + 1440) % 1440;
        EXPECT_NEAR(afterMaghrib, night * 40.0, 1.0) << where;
        EXPECT_NEAR(beforeSunrise, night * 20.0, 1.0) << where;
        ++days;
      }
  }
  EXPECT_EQ(days, 36 * 365);
  EXPECT_GT(noFajr, 0) << "the northern cities lose Fajr in summer";
}

TEST(PrayerProperties, HighLatitudesLoseAnglesInOrder) {
  // Going north on the summer solstice, times disappear in order: Fajr (19.5) first, then Isha
  // (17.5), then Sunrise and Maghrib (0.833); Dhuhr always remains. Every missing time is
  // "--:--" in the record, with Imsak following Fajr and the last third following Maghrib.
  int lastLost = 0;  // 0 none, 1 Fajr, 2 Isha, 3 Sunrise/Maghrib
  for (double lat = 40.0; lat <= 89.5; lat += 0.5) {
    const auto t = kelvara::timesFor(2025, 6, 21, lat, 15.0, 1, 1);
    const bool fajr = t[0] != kelvara::kNoTime, isha = t[5] != kelvara::kNoTime,
               sun = t[1] != kelvara::kNoTime;
    EXPECT_EQ(sun, t[4] != kelvara::kNoTime) << lat;
    EXPECT_EQ(fajr, t[6] != kelvara::kNoTime) << lat;
    if (!sun) {
      EXPECT_EQ(t[7], kelvara::kNoTime) << lat;
    }
    EXPECT_NE(t[2], kelvara::kNoTime) << lat;
    const int lost = !sun ? 3 : !isha ? 2 : !fajr ? 1 : 0;
    EXPECT_GE(lost, lastLost) << lat << ": a time came back further north";
    if (!isha) {
      EXPECT_FALSE(fajr) << lat;
    }
    if (!sun) {
      EXPECT_FALSE(isha) << lat;
    }
    lastLost = lost;
  }
  EXPECT_EQ(lastLost, 3);
}

TEST(PrayerProperties, NoAsrWhileTheSunStaysDown) {
  // Polar night: the sun is below the horizon at noon, so there is no shadow, no Asr, no Sunrise
  // and no Maghrib; Fajr and Isha (twilight) can still exist.
  const auto t = kelvara::timesFor(2025, 12, 21, 69.6496, 18.956, 1, 1);
  EXPECT_EQ(t[1], "--:--");
  EXPECT_EQ(t[3], "--:--");
  EXPECT_EQ(t[4], "--:--");
  EXPECT_NE(t[0], "--:--");
  EXPECT_NE(t[5], "--:--");
}

// ---- the high-latitude rules -------------------------------------------------------------------

using kelvara::HighLatRule;

// Positions in the record.
enum Key : std::size_t { kFajr, kSunrise, kDhuhr, kAsr, kMaghrib, kIsha, kImsak, kLastthird };

struct RuleCase {
  HighLatRule rule;
  const char* name;
  double fajrPortion, ishaPortion;  // of the night
};
const RuleCase kRules[] = {
    {HighLatRule::kMiddle, "middle", 0.5, 0.5},
    {HighLatRule::kSeventh, "seventh", 1.0 / 7.0, 1.0 / 7.0},
    {HighLatRule::kAngle, "angle", 19.5 / 60.0, 17.5 / 60.0},
};

std::vector<std::string> adjustedKeys(const kelvara::DayRecord& r) {
  std::vector<std::string> keys;
  for (std::size_t k = 0; k < kelvara::kTimeCount; ++k)
    if (r.adjusted[k]) keys.emplace_back(kelvara::kTimeKeys[k]);
  return keys;
}

// Minutes from `from` to `to` on the clock, in [-720, 720).
int clockMinutes(int from, int to) { return ((to - from) % 1440 + 1440 + 720) % 1440 - 720; }

// Hours of the night that the record of `y-m-d` divides: Maghrib to the next Sunrise.
double nightHours(int y, int m, int d, double lat, double lon, double offset) {
  const double jd = kelvara::julianDate(y, m, d);
  const auto today = kelvara::dayTimes(jd, lat, lon, offset, 1);
  const auto next = kelvara::dayTimes(jd + 1, lat, lon, offset, 1);
  return std::fmod(next.sunrise - today.maghrib + 24.0, 24.0);
}

TEST(HighLatRule, Names) {
  const struct {
    std::string_view name;
    HighLatRule rule;
  } known[] = {
      {"none", HighLatRule::kNone},
      {"middle", HighLatRule::kMiddle},
      {"seventh", HighLatRule::kSeventh},
      {"angle", HighLatRule::kAngle},
  };
  for (const auto& c : known) {
    EXPECT_EQ(kelvara::highLatRuleNamed(c.name), c.rule) << c.name;
    EXPECT_EQ(kelvara::kHighLatRuleNames[static_cast<std::size_t>(c.rule)], c.name);
  }
  // Only the exact names: no other case, spaces, abbreviations, other libraries' names.
  const std::string_view unknown[] = {
      "",        "None",      "MIDDLE", " middle",
      "middle ", "seventh\n", "mid",    "middleofthenight",
      "1/7",     "twilight",  "Angle",  std::string_view("angle\0", 6)};
  for (const auto name : unknown)
    EXPECT_FALSE(kelvara::highLatRuleNamed(name).has_value()) << "[" << name << "]";
}

TEST(HighLatRule, LondonSummerSolsticeHasFajrAndIshaInTheNight) {
  // 21 June: the sun stays above 17.5 degrees below the horizon, so the angles give no Fajr, Isha
  // or Imsak; each rule puts Fajr and Isha at its bounds, inside the night.
  const double lat = 51.50643, lon = -0.12719, offset = 1;
  const auto plain = kelvara::recordFor(2025, 6, 21, lat, lon, offset, 1, HighLatRule::kNone);
  EXPECT_EQ(plain.times, kelvara::timesFor(2025, 6, 21, lat, lon, offset, 1));
  for (const Key k : {kFajr, kIsha, kImsak}) EXPECT_EQ(plain.times[k], "--:--");
  EXPECT_TRUE(plain.adjusted.none());

  const double night = nightHours(2025, 6, 21, lat, lon, offset);
  ASSERT_GT(night, 6.0);
  ASSERT_LT(night, 9.0);
  const int maghrib = minutesOf(plain.times[kMaghrib]);
  const int sunrise = (maghrib + static_cast<int>(std::lround(night * 60))) % 1440;
  for (const auto& r : kRules) {
    const auto rec = kelvara::recordFor(2025, 6, 21, lat, lon, offset, 1, r.rule);
    const int fajr = minutesOf(rec.times[kFajr]), isha = minutesOf(rec.times[kIsha]);
    ASSERT_GE(fajr, 0) << r.name;
    ASSERT_GE(isha, 0) << r.name;
    // Both in the night: after Maghrib and before the next Sunrise, Isha not after Fajr.
    const int ishaIn = clockMinutes(maghrib, isha), fajrIn = clockMinutes(maghrib, fajr);
    EXPECT_GT(ishaIn, 0) << r.name;
    EXPECT_LE(ishaIn, fajrIn) << r.name;
    EXPECT_LT(fajrIn, night * 60) << r.name;
    // At the bounds: the portion of the night from Sunrise back and from Maghrib on.
    EXPECT_NEAR(clockMinutes(fajr, sunrise), r.fajrPortion * night * 60, 1.0) << r.name;
    EXPECT_NEAR(ishaIn, r.ishaPortion * night * 60, 1.0) << r.name;
    // Imsak follows the rule's Fajr; the other times are the angles' own.
    EXPECT_EQ(clockMinutes(minutesOf(rec.times[kImsak]), fajr), 10) << r.name;
    for (const Key k : {kSunrise, kDhuhr, kAsr, kMaghrib, kLastthird})
      EXPECT_EQ(rec.times[k], plain.times[k]) << r.name << " " << kelvara::kTimeKeys[k];
    EXPECT_EQ(adjustedKeys(rec), (std::vector<std::string>{"Fajr", "Isha", "Imsak"})) << r.name;
  }
}

TEST(HighLatRule, NothingChangesWhereTheAnglesLieInsideEveryPortion) {
  const struct {
    const char* place;
    double lat, lon;
    int y, m, d;
    double offset;
    const char* why;
  } cases[] = {
      {"London", 51.50643, -0.12719, 2025, 12, 21, 0, "a 16-hour night"},
      {"Paris", 48.85717, 2.3414, 2025, 12, 21, 1, "a 16-hour night"},
      {"Jakarta", -6.2146, 106.8451, 2025, 6, 21, 7, "near the equator, June"},
      {"Jakarta", -6.2146, 106.8451, 2025, 12, 21, 7, "near the equator, December"},
      {"Quito", -0.1807, -78.4678, 2025, 3, 20, -5, "on the equator at the equinox"},
      {"Cape Town", -33.9249, 18.4241, 2025, 6, 21, 2, "southern winter"},
      {"Sydney", -33.8688, 151.2093, 2025, 6, 21, 10, "southern winter"},
      {"Makkah", 21.4211, 39.82223, 2025, 12, 21, 3, "winter"},
      {"Tromso", 69.6496, 18.956, 2025, 12, 21, 1, "polar night: no Maghrib, no night to divide"},
      {"Tromso", 69.6496, 18.956, 2025, 6, 21, 2, "midnight sun: no night to divide"},
  };
  for (const auto& c : cases) {
    const auto plain =
        kelvara::recordFor(c.y, c.m, c.d, c.lat, c.lon, c.offset, 1, HighLatRule::kNone);
    for (const auto& r : kRules) {
      const auto rec = kelvara::recordFor(c.y, c.m, c.d, c.lat, c.lon, c.offset, 1, r.rule);
      EXPECT_EQ(rec.times, plain.times) << c.place << " " << c.why << ": " << r.name;
      EXPECT_TRUE(rec.adjusted.none()) << c.place << " " << c.why << ": " << r.name;
    }
  }
}

TEST(HighLatRule, EveryDayOf2025AtEveryCity) {
  // The rule bounds Fajr and Isha also where the angles give a time: a time more than a minute
  // inside its bound is kept, one more than a minute beyond it (or missing) becomes the bound.
  // Every city of the table has a night every day, so every rule gives Fajr and Isha every day.
  for (const auto& r : kRules) {
    int kept = 0, moved = 0, supplied = 0;
    for (const auto& city : kelvara::kCities) {
      const double offset = std::round(city.lon / 15.0);
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= daysIn(2025, m); ++d) {
          const std::string where = std::string(city.city) + " 2025-" + std::to_string(m) + "-" +
                                    std::to_string(d) + " " + r.name;
          const double jd = kelvara::julianDate(2025, m, d);
          const auto angles = kelvara::dayTimes(jd, city.lat, city.lon, offset, 1);
          const double night = nightHours(2025, m, d, city.lat, city.lon, offset);
          const auto plain =
              kelvara::recordFor(2025, m, d, city.lat, city.lon, offset, 1, HighLatRule::kNone);
          const auto rec = kelvara::recordFor(2025, m, d, city.lat, city.lon, offset, 1, r.rule);
          ASSERT_NE(rec.times[kFajr], "--:--") << where;
          ASSERT_NE(rec.times[kIsha], "--:--") << where;

          // Minutes by which the angle's time lies beyond the bound (negative: inside it).
          const double fajrBeyond =
              (std::fmod(angles.sunrise - angles.fajr + 24.0, 24.0) - r.fajrPortion * night) * 60;
          const double ishaBeyond =
              (std::fmod(angles.isha - angles.maghrib + 24.0, 24.0) - r.ishaPortion * night) * 60;
          const int sunrise = minutesOf(rec.times[kSunrise]),
                    maghrib = minutesOf(rec.times[kMaghrib]);
          const struct {
            Key key;
            double beyond;
            int fromBound;  // the record's distance from its bound's base time, minutes
            double portion;
          } times[] = {
              {kFajr, fajrBeyond, clockMinutes(minutesOf(rec.times[kFajr]), sunrise),
               r.fajrPortion},
              {kIsha, ishaBeyond, clockMinutes(maghrib, minutesOf(rec.times[kIsha])),
               r.ishaPortion},
          };
          for (const auto& t : times) {
            const char* name = kelvara::kTimeKeys[t.key].data();
            if (std::isnan(t.beyond) || t.beyond > 1.0) {
              EXPECT_NEAR(t.fromBound, t.portion * night * 60, 1.0) << where << " " << name;
              EXPECT_TRUE(rec.adjusted[t.key]) << where << " " << name;
              ++(std::isnan(t.beyond) ? supplied : moved);
            } else if (t.beyond < -1.0) {
              EXPECT_EQ(rec.times[t.key], plain.times[t.key]) << where << " " << name;
              EXPECT_FALSE(rec.adjusted[t.key]) << where << " " << name;
              ++kept;
            }
          }
          // Imsak is the rule's Fajr less ten minutes, adjusted with it; the rest never changes.
          EXPECT_EQ(clockMinutes(minutesOf(rec.times[kImsak]), minutesOf(rec.times[kFajr])), 10)
              << where;
          EXPECT_EQ(rec.adjusted[kImsak], rec.adjusted[kFajr]) << where;
          for (std::size_t k = 0; k < kelvara::kTimeCount; ++k) {
            EXPECT_EQ(rec.adjusted[k], rec.times[k] != plain.times[k])
                << where << " " << kelvara::kTimeKeys[k];
            if (k != kFajr && k != kIsha && k != kImsak) {
              EXPECT_EQ(rec.times[k], plain.times[k]) << where << " " << kelvara::kTimeKeys[k];
            }
          }
        }
    }
    EXPECT_GT(kept, 0) << r.name;
    EXPECT_GT(supplied, 0) << r.name << ": the northern cities lack Fajr in summer";
    if (r.rule != HighLatRule::kMiddle) {
      EXPECT_GT(moved, 0) << r.name << ": some angle times lie beyond the bound";
    }
  }
}

TEST(HighLatRule, TimesMoveSmoothlyThroughTheYear) {
  // Bounding every time, not only the missing ones, keeps Fajr and Isha moving by minutes from
  // one day to the next under the seventh and the angle rules; replacing only missing times
  // would jump by hours on the first day the angle is lost.
  const struct {
    const char* place;
    double lat, lon, offset;
  } places[] = {
      {"London", 51.50643, -0.12719, 0},
      {"Berlin", 52.51604, 13.37691, 1},
      {"Ushuaia", -54.8019, -68.303, -3},
  };
  for (const auto& p : places)
    for (const auto& r : kRules) {
      if (r.rule == HighLatRule::kMiddle) continue;  // the angles' own times move faster near it
      kelvara::Times before;
      int maxStep = 0;
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= daysIn(2025, m); ++d) {
          const auto rec = kelvara::recordFor(2025, m, d, p.lat, p.lon, p.offset, 1, r.rule);
          if (!before[kFajr].empty())
            for (const Key k : {kFajr, kIsha}) {
              const int step =
                  std::abs(clockMinutes(minutesOf(before[k]), minutesOf(rec.times[k])));
              EXPECT_LE(step, 10) << p.place << " " << r.name << " 2025-" << m << "-" << d << " "
                                  << kelvara::kTimeKeys[k];
              maxStep = std::max(maxStep, step);
            }
          before = rec.times;
        }
      EXPECT_GT(maxStep, 0) << p.place << " " << r.name;
    }
}

TEST(HighLatRule, JsonListsTheAdjustedKeys) {
  const auto london = [](HighLatRule rule) {
    return kelvara::recordFor(2025, 6, 21, 51.50643, -0.12719, 1, 1, rule);
  };
  kelvara::DayRecord ishaOnly = london(HighLatRule::kNone);
  ishaOnly.adjusted.set(kIsha);
  kelvara::DayRecord all = ishaOnly;
  all.adjusted.set();
  const struct {
    kelvara::DayRecord record;
    const char* json;
  } cases[] = {
      {london(HighLatRule::kNone),
       R"({"Fajr":"--:--","Sunrise":"04:43","Dhuhr":"13:02","Asr":"17:25","Maghrib":"21:21","Isha":"--:--","Imsak":"--:--","Lastthird":"02:16","adjusted":[]})"},
      {london(HighLatRule::kMiddle),
       R"({"Fajr":"01:02","Sunrise":"04:43","Dhuhr":"13:02","Asr":"17:25","Maghrib":"21:21","Isha":"01:02","Imsak":"00:52","Lastthird":"02:16","adjusted":["Fajr","Isha","Imsak"]})"},
      {ishaOnly,
       R"({"Fajr":"--:--","Sunrise":"04:43","Dhuhr":"13:02","Asr":"17:25","Maghrib":"21:21","Isha":"--:--","Imsak":"--:--","Lastthird":"02:16","adjusted":["Isha"]})"},
      {all,
       R"({"Fajr":"--:--","Sunrise":"04:43","Dhuhr":"13:02","Asr":"17:25","Maghrib":"21:21","Isha":"--:--","Imsak":"--:--","Lastthird":"02:16","adjusted":["Fajr","Sunrise","Dhuhr","Asr","Maghrib","Isha","Imsak","Lastthird"]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(kelvara::recordJson(c.record), c.json);
}

TEST(PrayerVectors, HighLatitudeFileHasEveryRule) {
  // The rule cases are read by EveryCaseOfEveryFile; here, that none of them is left out.
  const Json doc = kelvara::testing::readJsonFile(kVectorDir / "high-latitude.json");
  int changed = 0;
  for (const Json& c : doc.at("cases")) {
    const Json& rules = c.at("rules");
    for (const auto& r : kRules) {
      ASSERT_TRUE(rules.contains(r.name)) << c.at("place") << " " << c.at("date") << ": " << r.name;
      EXPECT_EQ(rules.at(r.name).at("expected").size(), kelvara::kTimeCount);
      changed += !rules.at(r.name).at("adjusted").empty();
    }
  }
  EXPECT_GE(doc.at("cases").size(), 10u);
  EXPECT_GT(changed, 0);
}

// ---- the city table ---------------------------------------------------------------------------

TEST(Cities, RowsThatOtherFeaturesNameByIndex) {
  const struct {
    std::size_t row;
    const char* ar;
    const char* en;
    double lat, lon;
    const char* tz;
  } rows[] = {
      {0, "القاهرة", "Cairo", 30.04427, 31.23525, "Africa/Cairo"},  // the default
      {12, "مكة المكرمة", "Makkah", 21.4211, 39.82223, "Asia/Riyadh"},
      {20, "عمّان", "Amman", 31.9518, 35.94042, "Asia/Amman"},
      {27, "الرباط", "Rabat", 34.01791, -6.83612, "Africa/Casablanca"},
      {31, "لندن", "London", 51.50643, -0.12719, "Europe/London"},
      {35, "لوس أنجلوس", "Los Angeles", 34.05357, -118.24545, "America/Los_Angeles"},
  };
  for (const auto& r : rows) {
    const auto& c = kelvara::kCities[r.row];
    EXPECT_EQ(c.name, r.ar) << r.row;
    EXPECT_EQ(c.city, r.en) << r.row;
    EXPECT_EQ(c.lat, r.lat) << r.row;
    EXPECT_EQ(c.lon, r.lon) << r.row;
    EXPECT_EQ(c.tz, r.tz) << r.row;
  }
}

TEST(Cities, EveryRowIsAPlace) {
  std::set<std::string_view> names, english;
  for (std::size_t i = 0; i < kelvara::kCityCount; ++i) {
    const auto& c = kelvara::kCities[i];
    EXPECT_TRUE(names.insert(c.name).second) << i;
    EXPECT_TRUE(english.insert(c.city).second) << i;
    EXPECT_EQ(kelvara::kCityEn[i], c.city) << i;
    EXPECT_FALSE(c.country.empty()) << i;
    EXPECT_TRUE(c.lat > -90 && c.lat < 90 && c.lon > -180 && c.lon < 180) << i;
    // Zones are Area/Location names.
    EXPECT_NE(c.tz.find('/'), std::string_view::npos) << i;
    EXPECT_GT(static_cast<unsigned char>(c.name[0]), 0x7f) << i << ": Arabic name expected";
  }
}

}  // namespace
