// The core's only JavaScript boundary: each function here has one documented signature.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "kelvara/cities.hpp"
#include "kelvara/julian.hpp"
#include "kelvara/prayer.hpp"
#include "kelvara/version.hpp"

namespace {
std::string version() { return kelvara::kVersion; }

emscripten::val timesFor(double lat, double lon, int year, int month, int day, double offsetHours, int asrFactor) {
  const kelvara::Times t = kelvara::timesFor(year, month, day, lat, lon, offsetHours, asrFactor);
  emscripten::val out = emscripten::val::object();
  for (std::size_t i = 0; i < kelvara::kTimeCount; ++i) out.set(std::string(kelvara::kTimeKeys[i]), t[i]);
  return out;
}

emscripten::val cityTable() {
  emscripten::val rows = emscripten::val::array();
  for (const kelvara::City& c : kelvara::kCities) {
    emscripten::val row = emscripten::val::object();
    row.set("name", std::string(c.name));
    row.set("city", std::string(c.city));
    row.set("country", std::string(c.country));
    row.set("lat", c.lat);
    row.set("lon", c.lon);
    row.set("tz", std::string(c.tz));
    rows.call<void>("push", row);
  }
  return rows;
}
}  // namespace

EMSCRIPTEN_BINDINGS(kelvara_core) {
  // julianDate(year, month, day) -> number: Julian date at 0h UT of a Gregorian day.
  emscripten::function("julianDate", &kelvara::julianDate);
  // version() -> string: the core's release number.
  emscripten::function("version", &version);
  // timesFor(lat, lon, year, month, day, offsetHours, asrFactor) -> object: the day's prayer
  // times {Fajr, Sunrise, Dhuhr, Asr, Maghrib, Isha, Imsak, Lastthird} (keys in that order),
  // each "HH:MM" (24-hour wall clock of the given offset) or "--:--" when it does not occur.
  // Degrees north/east, month 1-12 (a day or month past the end rolls over, as with Date),
  // offset in hours east of UTC (fractions allowed), asrFactor 1 (Shafi'i) or 2 (Hanafi).
  emscripten::function("timesFor", &timesFor);
  // cityTable() -> array of {name, city, country, lat, lon, tz}: the 36 built-in cities in the
  // order of the stored index (name Arabic, city English, tz an IANA zone).
  emscripten::function("cityTable", &cityTable);
}
