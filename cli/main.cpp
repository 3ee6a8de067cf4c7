// kelvara-cli: the core's computations from the command line.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/cities.hpp"
#include "kelvara/prayer.hpp"
#include "kelvara/version.hpp"

namespace {

constexpr const char* kUsage =
    "usage: kelvara-cli version\n"
    "       kelvara-cli times (--lat DEG --lon DEG | --city N) (--date YYYY-MM-DD | --month YYYY-MM)\n"
    "                         [--offset HOURS] [--asr 1|2] [--json]\n"
    "  --offset is hours east of UTC (-12 to 14, fractions allowed); required with --lat/--lon.\n"
    "  With --city and no --offset, each day uses the offset of the city's zone at local noon,\n"
    "  read from the system's time-zone data.\n"
    "  --date prints 'Name HH:MM' lines; --month one line per day: the date and the eight times,\n"
    "  tab-separated. --json prints a JSON object instead (per day, with a leading \"date\").\n";

int usage(std::ostream& out, int code) {
  out << kUsage;
  return code;
}

// Bad input: one line on stderr, exit 2.
struct BadInput {
  std::string message;
};
// The environment cannot answer (no zone data): one line on stderr, exit 1.
struct Unavailable {
  std::string message;
};

// A user's text as it may appear inside an error line (control characters would break the line).
std::string shown(std::string_view s) {
  std::string out;
  for (unsigned char c : s) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  return "'" + out + "'";
}

// ---- numbers and dates ------------------------------------------------------------------------

std::optional<double> parseNumber(std::string_view s) {
  // A leading '+' is allowed ("+2"), a sign after it is not.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Exactly `n` decimal digits.
std::optional<int> parseDigits(std::string_view s, std::size_t n) {
  if (s.size() != n) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[m - 1] + (m == 2 && isLeap(y));
}

struct YearMonth {
  int year, month;
};
struct Date {
  int year, month, day;
};

// YYYY-MM, year 0001..9999.
std::optional<YearMonth> parseYearMonth(std::string_view s) {
  if (s.size() != 7 || s[4] != '-') return std::nullopt;
  const auto y = parseDigits(s.substr(0, 4), 4);
  const auto m = parseDigits(s.substr(5, 2), 2);
  if (!y || !m || *y < 1 || *m < 1 || *m > 12) return std::nullopt;
  return YearMonth{*y, *m};
}

// YYYY-MM-DD, a day that exists in the Gregorian calendar.
std::optional<Date> parseDate(std::string_view s) {
  if (s.size() != 10 || s[7] != '-') return std::nullopt;
  const auto ym = parseYearMonth(s.substr(0, 7));
  const auto d = parseDigits(s.substr(8, 2), 2);
  if (!ym || !d || *d < 1 || *d > daysInMonth(ym->year, ym->month)) return std::nullopt;
  return Date{ym->year, ym->month, *d};
}

std::string dateText(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Year of a day number (the inverse's year part, enough for the zone rules).
std::int64_t yearOfDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  return yoe + era * 400 + (mp >= 10);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// ---- time zones -------------------------------------------------------------------------------
// A zone read from the system's compiled time-zone data (TZif, RFC 8536): the list of
// transitions, and the rule string that continues it after the last one.

class Zone {
 public:
  // Reads /usr/share/zoneinfo/<name>; `name` comes from the built-in city table only.
  static std::optional<Zone> load(std::string_view name) {
    std::ifstream in("/usr/share/zoneinfo/" + std::string(name), std::ios::binary);
    if (!in) return std::nullopt;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Zone z;
    if (!z.parse(data)) return std::nullopt;
    return z;
  }

  // Seconds east of UTC in force at the instant `t` (seconds since the epoch).
  std::int64_t offsetAt(std::int64_t t) const {
    if (transitions_.empty()) return rule_ ? rule_->offsetAt(t) : initial_;
    if (t < transitions_.front().at) return initial_;
    if (t >= transitions_.back().at && rule_) return rule_->offsetAt(t);
    std::size_t lo = 0, hi = transitions_.size();  // last transition at or before t
    while (hi - lo > 1) {
      const std::size_t mid = (lo + hi) / 2;
      (transitions_[mid].at <= t ? lo : hi) = mid;
    }
    return transitions_[lo].offset;
  }

 private:
  struct Transition {
    std::int64_t at;
    std::int64_t offset;
  };

  // A POSIX TZ rule string such as "GMT0BST,M3.5.0/1,M10.5.0" or "<+03>-3".
  class Rule {
   public:
    static std::optional<Rule> parse(std::string_view s) {
      Rule r;
      std::size_t i = 0;
      if (!name(s, i)) return std::nullopt;
      const auto standard = offset(s, i);
      if (!standard) return std::nullopt;
      r.std_ = -*standard;  // the string counts west of UTC
      if (i == s.size()) return r;
      if (!name(s, i)) return std::nullopt;
      r.dst_ = r.std_ + 3600;
      if (i < s.size() && s[i] != ',') {
        const auto dst = offset(s, i);
        if (!dst) return std::nullopt;
        r.dst_ = -*dst;
      }
      if (i == s.size() || s[i] != ',') return std::nullopt;
      ++i;
      const auto start = date(s, i);
      if (!start || i == s.size() || s[i] != ',') return std::nullopt;
      ++i;
      const auto end = date(s, i);
      if (!end || i != s.size()) return std::nullopt;
      r.start_ = *start;
      r.end_ = *end;
      r.hasDst_ = true;
      return r;
    }

    std::int64_t offsetAt(std::int64_t t) const {
      if (!hasDst_) return std_;
      const std::int64_t year = yearOfDays(floorDiv(t + std_, 86400));
      // Start is given in standard time, end in summer time.
      const std::int64_t start = start_.localSeconds(year) - std_;
      const std::int64_t end = end_.localSeconds(year) - dst_;
      const bool summer = start < end ? (t >= start && t < end) : (t >= start || t < end);
      return summer ? dst_ : std_;
    }

   private:
    struct When {
      char kind = 'M';  // 'M' month.week.weekday, 'J' day 1..365 without 29 Feb, 'N' day 0..365
      int month = 0, week = 0, weekday = 0, day = 0;
      std::int64_t time = 7200;  // seconds after local midnight, 02:00 unless given

      std::int64_t localSeconds(std::int64_t year) const {
        std::int64_t days = 0;
        const int y = static_cast<int>(year);
        if (kind == 'J') {
          days = daysFromCivil(y, 1, 1) + day - 1 + (isLeap(y) && day >= 60);
        } else if (kind == 'N') {
          days = daysFromCivil(y, 1, 1) + day;
        } else {
          const std::int64_t first = daysFromCivil(y, month, 1);
          const int firstWeekday = static_cast<int>(((first % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
          int dom = 1 + (weekday - firstWeekday + 7) % 7 + 7 * (week - 1);
          while (dom > daysInMonth(y, month)) dom -= 7;
          days = first + dom - 1;
        }
        return days * 86400 + time;
      }
    };

    static bool name(std::string_view s, std::size_t& i) {
      const std::size_t from = i;
      if (i < s.size() && s[i] == '<') {
        const std::size_t close = s.find('>', i);
        if (close == std::string_view::npos) return false;
        i = close + 1;
        return close > from + 1;
      }
      while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) ++i;
      return i - from >= 3;
    }

    static std::optional<int> number(std::string_view s, std::size_t& i, int maxDigits) {
      int v = 0, n = 0;
      while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0'), ++n;
      return n ? std::optional<int>(v) : std::nullopt;
    }

    // [+-]hh[:mm[:ss]] in seconds.
    static std::optional<std::int64_t> offset(std::string_view s, std::size_t& i) {
      int sign = 1;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
      const auto h = number(s, i, 3);
      if (!h) return std::nullopt;
      std::int64_t secs = *h * 3600;
      for (int part = 60; part >= 1 && i < s.size() && s[i] == ':'; part /= 60) {
        ++i;
        const auto v = number(s, i, 2);
        if (!v) return std::nullopt;
        secs += *v * part;
      }
      return sign * secs;
    }

    static std::optional<When> date(std::string_view s, std::size_t& i) {
      When w;
      if (i < s.size() && s[i] == 'M') {
        ++i;
        const auto m = number(s, i, 2);
        if (!m || i >= s.size() || s[i++] != '.') return std::nullopt;
        const auto wk = number(s, i, 1);
        if (!wk || i >= s.size() || s[i++] != '.') return std::nullopt;
        const auto wd = number(s, i, 1);
        if (!wd || *m < 1 || *m > 12 || *wk < 1 || *wk > 5 || *wd > 6) return std::nullopt;
        w.month = *m, w.week = *wk, w.weekday = *wd;
      } else {
        w.kind = 'N';
        if (i < s.size() && s[i] == 'J') w.kind = 'J', ++i;
        const auto d = number(s, i, 3);
        if (!d || *d > 365 || (w.kind == 'J' && *d < 1)) return std::nullopt;
        w.day = *d;
      }
      if (i < s.size() && s[i] == '/') {
        ++i;
        const auto t = offset(s, i);
        if (!t) return std::nullopt;
        w.time = *t;
      }
      return w;
    }

    std::int64_t std_ = 0, dst_ = 0;
    bool hasDst_ = false;
    When start_, end_;
  };

  static std::uint32_t be32(std::string_view d, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(d[at + k]);
    return v;
  }
  static std::int64_t be64(std::string_view d, std::size_t at) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(be32(d, at)) << 32) | be32(d, at + 4));
  }

  bool parse(std::string_view d) {
    // Header: magic, version, 15 reserved bytes, six counts.
    struct Counts {
      std::size_t isut, isstd, leap, time, type, chars;
    };
    auto header = [&](std::size_t at, Counts& c) {
      if (d.size() < at + 44 || d.substr(at, 4) != "TZif") return false;
      c = {be32(d, at + 20), be32(d, at + 24), be32(d, at + 28), be32(d, at + 32), be32(d, at + 36), be32(d, at + 40)};
      return c.type > 0;
    };
    Counts c{};
    if (!header(0, c)) return false;
    const bool v2 = d[4] >= '2';
    std::size_t at = 44;
    std::size_t timeSize = 4;
    if (v2) {  // skip the 32-bit block; the 64-bit one follows with its own header
      at += c.time * 5 + c.type * 6 + c.chars + c.leap * 8 + c.isstd + c.isut;
      if (!header(at, c)) return false;
      at += 44;
      timeSize = 8;
    }
    const std::size_t types = at + c.time * timeSize + c.time;
    const std::size_t end = types + c.type * 6 + c.chars + c.leap * (timeSize + 4) + c.isstd + c.isut;
    if (d.size() < end) return false;
    auto typeOffset = [&](std::size_t k) { return static_cast<std::int64_t>(static_cast<std::int32_t>(be32(d, types + 6 * k))); };
    initial_ = typeOffset(0);
    for (std::size_t k = 0; k < c.time; ++k) {
      const std::int64_t when = timeSize == 8 ? be64(d, at + 8 * k) : static_cast<std::int32_t>(be32(d, at + 4 * k));
      const auto type = static_cast<unsigned char>(d[at + c.time * timeSize + k]);
      if (type >= c.type) return false;
      transitions_.push_back({when, typeOffset(type)});
    }
    if (v2 && d.size() > end + 1 && d[end] == '\n') {
      const std::size_t close = d.find('\n', end + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view footer = d.substr(end + 1, close - end - 1);
      if (!footer.empty()) {
        rule_ = Rule::parse(footer);
        if (!rule_) return false;
      }
    }
    return true;
  }

  std::int64_t initial_ = 0;
  std::vector<Transition> transitions_;
  std::optional<Rule> rule_;
};

// Offset in hours in force at 12:00 local time of the day `d`: the whole day's times use it, as
// changes of offset are made at night. Local noon is found from the offset at 12:00 UTC.
double offsetAtLocalNoon(const Zone& zone, const Date& d) {
  const std::int64_t noonAsUtc = daysFromCivil(d.year, d.month, d.day) * 86400 + 12 * 3600;
  const std::int64_t guess = zone.offsetAt(noonAsUtc);
  return static_cast<double>(zone.offsetAt(noonAsUtc - guess)) / 3600.0;
}

// ---- the times command ------------------------------------------------------------------------

struct TimesRequest {
  double lat = 0, lon = 0;
  std::optional<std::size_t> city;
  std::optional<double> offset;
  int asrFactor = 1;
  bool json = false;
  std::vector<Date> days;
  bool monthly = false;
};

TimesRequest parseTimes(int argc, char** argv) {
  static const std::array<std::string_view, 7> kValued = {"--lat", "--lon", "--city", "--date", "--month", "--offset", "--asr"};
  std::map<std::string_view, std::string_view> opt;
  bool json = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--json") {
      if (json) throw BadInput{"option --json given twice"};
      json = true;
      continue;
    }
    bool known = false;
    for (auto name : kValued) known = known || arg == name;
    if (!known) throw BadInput{(arg.starts_with("-") ? "unknown option " : "unexpected argument ") + shown(arg)};
    if (i + 1 >= argc) throw BadInput{"option " + std::string(arg) + " needs a value"};
    if (!opt.emplace(arg, argv[++i]).second) throw BadInput{"option " + std::string(arg) + " given twice"};
  }
  auto has = [&](std::string_view k) { return opt.count(k) != 0; };

  TimesRequest r;
  r.json = json;
  if (has("--city")) {
    if (has("--lat") || has("--lon")) throw BadInput{"--city cannot be combined with --lat/--lon"};
    const std::string_view v = opt["--city"];
    const auto n = v.size() <= 2 ? parseDigits(v, v.size()) : std::nullopt;
    if (!n || *n >= static_cast<int>(kelvara::kCityCount))
      throw BadInput{"--city must be a row 0-" + std::to_string(kelvara::kCityCount - 1) + " of the city table, got " + shown(v)};
    r.city = static_cast<std::size_t>(*n);
    r.lat = kelvara::kCities[*r.city].lat;
    r.lon = kelvara::kCities[*r.city].lon;
  } else {
    if (!has("--lat") || !has("--lon")) throw BadInput{"give --lat and --lon, or --city"};
    const auto lat = parseNumber(opt["--lat"]);
    if (!lat || *lat < -90 || *lat > 90) throw BadInput{"--lat must be a number from -90 to 90, got " + shown(opt["--lat"])};
    const auto lon = parseNumber(opt["--lon"]);
    if (!lon || *lon < -180 || *lon > 180) throw BadInput{"--lon must be a number from -180 to 180, got " + shown(opt["--lon"])};
    r.lat = *lat;
    r.lon = *lon;
  }

  if (has("--date") == has("--month")) throw BadInput{has("--date") ? "--date and --month cannot be combined" : "give --date or --month"};
  if (has("--date")) {
    const auto d = parseDate(opt["--date"]);
    if (!d) throw BadInput{"--date must be a day YYYY-MM-DD, got " + shown(opt["--date"])};
    r.days.push_back(*d);
  } else {
    const auto ym = parseYearMonth(opt["--month"]);
    if (!ym) throw BadInput{"--month must be YYYY-MM, got " + shown(opt["--month"])};
    for (int day = 1; day <= daysInMonth(ym->year, ym->month); ++day) r.days.push_back({ym->year, ym->month, day});
    r.monthly = true;
  }

  if (has("--offset")) {
    const auto o = parseNumber(opt["--offset"]);
    if (!o || *o < -12 || *o > 14) throw BadInput{"--offset must be hours from -12 to 14, got " + shown(opt["--offset"])};
    r.offset = *o;
  } else if (!r.city) {
    throw BadInput{"--offset is required with --lat/--lon"};
  }

  if (has("--asr")) {
    const std::string_view v = opt["--asr"];
    if (v != "1" && v != "2") throw BadInput{"--asr must be 1 or 2, got " + shown(v)};
    r.asrFactor = v == "1" ? 1 : 2;
  }
  return r;
}

int runTimes(int argc, char** argv) {
  const TimesRequest r = parseTimes(argc, argv);
  std::optional<Zone> zone;
  if (!r.offset) {
    const std::string_view tz = kelvara::kCities[*r.city].tz;
    zone = Zone::load(tz);
    if (!zone) throw Unavailable{"no time-zone data for " + std::string(tz) + " on this system; pass --offset"};
  }
  std::ostringstream out;
  for (const Date& d : r.days) {
    const double offset = r.offset ? *r.offset : offsetAtLocalNoon(*zone, d);
    const kelvara::Times t = kelvara::timesFor(d.year, d.month, d.day, r.lat, r.lon, offset, r.asrFactor);
    if (r.json) {
      const std::string rec = kelvara::timesJson(t);
      out << (r.monthly ? "{\"date\":\"" + dateText(d) + "\"," + rec.substr(1) : rec) << '\n';
    } else if (r.monthly) {
      out << dateText(d);
      for (const auto& v : t) out << '\t' << v;
      out << '\n';
    } else {
      for (std::size_t i = 0; i < kelvara::kTimeCount; ++i) out << kelvara::kTimeKeys[i] << ' ' << t[i] << '\n';
    }
  }
  std::cout << out.str();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(std::cerr, 2);
  const std::string cmd = argv[1];
  if (cmd == "version") {
    std::cout << kelvara::kVersion << "\n";
    return 0;
  }
  if (cmd == "help" || cmd == "--help" || cmd == "-h") return usage(std::cout, 0);
  try {
    if (cmd == "times") return runTimes(argc, argv);
  } catch (const BadInput& e) {
    std::cerr << "kelvara-cli times: " << e.message << "\n";
    return 2;
  } catch (const Unavailable& e) {
    std::cerr << "kelvara-cli times: " << e.message << "\n";
    return 1;
  }
  std::cerr << "kelvara-cli: unknown command " << shown(cmd) << " (see kelvara-cli help)\n";
  return 2;
}
