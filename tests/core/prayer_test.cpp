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
  const auto t = kelvara::timesFor(y, m, d, c.at("lat").get<double>(), c.at("lon").get<double>(),
                                   c.at("offset").get<double>(), asrFactor);
  const Json& expected = c.at("expected");
  ASSERT_TRUE(expected.is_object() && !expected.empty()) << where;
  for (const auto& [key, want] : expected.items()) {
    const int k = keyIndex(key);
    ASSERT_GE(k, 0) << where << ": unknown key " << key;
    EXPECT_EQ(t[k], want.get<std::string>()) << where << ": " << key;
    ++checked;
  }
}

TEST(PrayerVectors, EveryCaseOfEveryFile) {
  ASSERT_TRUE(std::filesystem::is_directory(kVectorDir))
      << "run from the source root: " << kVectorDir;
  const auto files = loadVectorFiles();
  ASSERT_GE(files.size(), 2u) << "examples.json and reference.json expected";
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
