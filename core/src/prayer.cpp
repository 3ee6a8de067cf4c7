// The prayer-time engine: solar position, hour angles and the day's formatted times.
#include "kelvara/prayer.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "kelvara/julian.hpp"

namespace kelvara {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Method angles below the horizon, degrees.
constexpr double kFajrAngle = 19.5;
constexpr double kSunAngle = 0.833;  // refraction and half the disc, no elevation term
constexpr double kIshaAngle = 17.5;
constexpr double kImsakBeforeFajr = 10.0 / 60.0;

constexpr double kRad = std::numbers::pi / 180.0;
double dsin(double d) { return std::sin(d * kRad); }
double dcos(double d) { return std::cos(d * kRad); }
double dtan(double d) { return std::tan(d * kRad); }
double dasin(double x) { return std::asin(x) / kRad; }
double datan(double x) { return std::atan(x) / kRad; }
double datan2(double y, double x) { return std::atan2(y, x) / kRad; }
double dacot(double x) { return datan(1.0 / x); }

double fixangle(double a) { return a - 360.0 * std::floor(a / 360.0); }
double fixhour(double h) { return h - 24.0 * std::floor(h / 24.0); }  // NaN stays NaN

// The sun of one day at one place, as every time of that day needs it: the sines and cosines of
// the declination and the latitude are taken once, not once per time.
struct DaySun {
  double decl, noon, sinDecl, cosDecl, sinLat, cosLat;
};

// `sinLat` and `cosLat` are those of the place's latitude (the same for every day there).
DaySun daySun(double jd, double lon, double sinLat, double cosLat) {
  // The day's start moved to the place's meridian; one solar position serves the whole day.
  const SolarPosition sun = solarPosition(jd - lon / 360.0);
  const double decl = sun.declination;
  return {decl, fixhour(12.0 - sun.equationOfTime), dsin(decl), dcos(decl), sinLat, cosLat};
}

// Hours between noon and the moment the sun is `angle` degrees below the horizon (negative:
// above it), given the sine of that angle; NaN when the sun never gets there that day.
double hourAngle(double sinAngle, const DaySun& s) {
  const double c = (-sinAngle - s.sinDecl * s.sinLat) / (s.cosDecl * s.cosLat);
  if (!(c >= -1.0 && c <= 1.0)) return kNaN;  // also when the angle is NaN
  return std::acos(c) / kRad / 15.0;
}

// Hours to add to a time of the place's meridian clock for its wall clock at `offsetHours`.
double clockShift(double lon, double offsetHours) { return offsetHours - lon / 15.0; }

// The portions of the night that bound Fajr and Isha under a rule other than kNone.
struct NightPortions {
  double fajr, isha;
};
NightPortions portionsOf(HighLatRule rule) {
  switch (rule) {
    case HighLatRule::kMiddle:
      return {0.5, 0.5};
    case HighLatRule::kSeventh:
      return {1.0 / 7.0, 1.0 / 7.0};
    case HighLatRule::kAngle:
      return {kFajrAngle / 60.0, kIshaAngle / 60.0};
    case HighLatRule::kNone:
      break;
  }
  return {kNaN, kNaN};
}

// `t` with Fajr no earlier than Sunrise - portion * night and Isha no later than Maghrib +
// portion * night. A night of NaN hours (no Maghrib today or no Sunrise tomorrow) leaves `t` as
// it is: there is no night to take a portion of.
DayTimes bounded(DayTimes t, double night, HighLatRule rule) {
  if (rule == HighLatRule::kNone || std::isnan(night)) return t;
  const NightPortions p = portionsOf(rule);
  // Fajr to Sunrise and Maghrib to Isha, around the clock (an Isha after midnight counts from
  // the evening before). A missing time is NaN, which fails the test and so takes the bound too.
  if (!(fixhour(t.sunrise - t.fajr) <= p.fajr * night))
    t.fajr = fixhour(t.sunrise - p.fajr * night);
  if (!(fixhour(t.isha - t.maghrib) <= p.isha * night))
    t.isha = fixhour(t.maghrib + p.isha * night);
  return t;
}

// The formatted record of day times `t` whose night (Maghrib to the next Sunrise) lasts `night`
// hours.
Times recordOf(const DayTimes& t, double night) {
  return {
      formatTime(t.fajr),
      formatTime(t.sunrise),
      formatTime(t.dhuhr),
      formatTime(t.asr),
      formatTime(t.maghrib),
      formatTime(t.isha),
      formatTime(t.fajr - kImsakBeforeFajr),
      formatTime(t.maghrib + night * 2.0 / 3.0),
  };
}

}  // namespace

SolarPosition solarPosition(double jd) {
  const double n = jd - 2451545.0;
  const double g = fixangle(357.529 + 0.98560028 * n);
  const double q = fixangle(280.459 + 0.98564736 * n);
  const double lambda = fixangle(q + 1.915 * dsin(g) + 0.020 * dsin(2.0 * g));
  const double eps = 23.439 - 0.00000036 * n;
  const double sinLambda = dsin(lambda);
  const double ra = datan2(dcos(eps) * sinLambda, dcos(lambda)) / 15.0;
  const double decl = dasin(dsin(eps) * sinLambda);
  return {decl, q / 15.0 - fixhour(ra)};
}

namespace {

DayTimes timesOfDay(const DaySun& s, double lat, double lon, double offsetHours, int asrFactor) {
  // Asr: the sun's altitude at which a shadow is `asrFactor` times its object plus the noon
  // shadow. With the sun below the horizon all day (|lat - decl| >= 90, polar night) there is no
  // shadow and no Asr; the formula alone would give a time with the sun below the horizon.
  const double zenithAtNoon = std::fabs(lat - s.decl);
  const double asrAngle = zenithAtNoon < 90.0 ? -dacot(asrFactor + dtan(zenithAtNoon)) : kNaN;
  const double shift = clockShift(lon, offsetHours);
  auto local = [shift](double h) { return fixhour(h + shift); };
  const double sunAngle = hourAngle(dsin(kSunAngle), s);
  return {
      local(s.noon - hourAngle(dsin(kFajrAngle), s)),
      local(s.noon - sunAngle),
      local(s.noon),
      local(s.noon + hourAngle(dsin(asrAngle), s)),
      local(s.noon + sunAngle),
      local(s.noon + hourAngle(dsin(kIshaAngle), s)),
  };
}

// The Sunrise of timesOfDay(s, ...) alone, for the night's end.
double sunriseOf(const DaySun& s, double lon, double offsetHours) {
  return fixhour(s.noon - hourAngle(dsin(kSunAngle), s) + clockShift(lon, offsetHours));
}

}  // namespace

DayTimes dayTimes(double jd, double lat, double lon, double offsetHours, int asrFactor) {
  return timesOfDay(daySun(jd, lon, dsin(lat), dcos(lat)), lat, lon, offsetHours, asrFactor);
}

std::string formatTime(double hours) {
  if (!std::isfinite(hours)) return std::string(kNoTime);
  // fmod is exact and keeps any finite input (even an absurd offset) inside one day's range; a
  // time already inside the day (most are) is its own remainder.
  const double inDay = hours >= 0.0 && hours < 24.0 ? hours : std::fmod(hours, 24.0);
  const double rounded = inDay + 0.5 / 60.0;
  const double h = rounded >= 0.0 && rounded < 24.0 ? rounded : fixhour(rounded);
  // h lies in [0, 24], where truncating is flooring.
  int hh = static_cast<int>(h);
  int mm = static_cast<int>((h - hh) * 60.0);
  // Rounding in the last bit can give 60 minutes or hour 24 (a value just below a whole minute,
  // or a tiny negative value wrapped up to 24.0): carry them over, so 23:59:40 is 00:00.
  if (mm >= 60) {
    mm -= 60;
    ++hh;
  }
  if (hh >= 24) hh -= 24;
  const char out[] = {static_cast<char>('0' + hh / 10), static_cast<char>('0' + hh % 10), ':',
                      static_cast<char>('0' + mm / 10), static_cast<char>('0' + mm % 10)};
  return std::string(out, sizeof out);
}

std::optional<HighLatRule> highLatRuleNamed(std::string_view name) {
  for (std::size_t i = 0; i < kHighLatRuleNames.size(); ++i)
    if (name == kHighLatRuleNames[i]) return static_cast<HighLatRule>(i);
  return std::nullopt;
}

DayRecord recordFor(int year, int month, int day, double lat, double lon, double offsetHours,
                    int asrFactor, HighLatRule rule) {
  const double jd = julianDate(year, month, day);
  const double sinLat = dsin(lat);
  const double cosLat = dcos(lat);
  const DayTimes today =
      timesOfDay(daySun(jd, lon, sinLat, cosLat), lat, lon, offsetHours, asrFactor);
  // The next calendar day is the next Julian day; only its Sunrise is needed.
  const double nextSunrise = sunriseOf(daySun(jd + 1.0, lon, sinLat, cosLat), lon, offsetHours);
  // The night runs from Maghrib to the next Sunrise, measured around the clock, so that a Maghrib
  // after midnight (high latitudes in summer) still gives the night's length, not a day and more.
  const double night = fixhour(nextSunrise - today.maghrib);
  DayRecord record{recordOf(bounded(today, night, rule), night), {}};
  if (rule != HighLatRule::kNone) {
    const Times plain = recordOf(today, night);
    for (std::size_t i = 0; i < kTimeCount; ++i) record.adjusted[i] = record.times[i] != plain[i];
  }
  return record;
}

Times timesFor(int year, int month, int day, double lat, double lon, double offsetHours,
               int asrFactor) {
  return recordFor(year, month, day, lat, lon, offsetHours, asrFactor, HighLatRule::kNone).times;
}

std::string timesJson(const Times& times) {
  std::string out = "{";
  for (std::size_t i = 0; i < kTimeCount; ++i) {
    if (i) out += ',';
    out += '"';
    out += kTimeKeys[i];
    out += "\":\"";
    out += times[i];
    out += '"';
  }
  out += '}';
  return out;
}

std::string recordJson(const DayRecord& record) {
  std::string out = timesJson(record.times);
  out.pop_back();  // the closing brace
  out += ",\"adjusted\":[";
  bool first = true;
  for (std::size_t i = 0; i < kTimeCount; ++i) {
    if (!record.adjusted[i]) continue;
    if (!first) out += ',';
    first = false;
    out += '"';
    out += kTimeKeys[i];
    out += '"';
  }
  out += "]}";
  return out;
}

}  // namespace kelvara
