#include "args.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "kelvara/cities.hpp"

namespace kelvara::cli {

namespace {

std::optional<double> parseNumber(std::string_view s) {
  // A leading '+' is allowed ("+2"), a sign after it is not.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  double v = 0;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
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

}  // namespace

std::string shown(std::string_view s) {
  std::string out;
  for (unsigned char c : s) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  return "'" + out + "'";
}

TimesRequest parseTimes(const std::vector<std::string_view>& args) {
  static const std::array<std::string_view, 7> kValued = {"--lat",   "--lon",    "--city", "--date",
                                                          "--month", "--offset", "--asr"};
  std::map<std::string_view, std::string_view> opt;
  bool json = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--json") {
      if (json) throw BadInput{"option --json given twice"};
      json = true;
      continue;
    }
    bool known = false;
    for (auto name : kValued) known = known || arg == name;
    if (!known)
      throw BadInput{(arg.starts_with("-") ? "unknown option " : "unexpected argument ") +
                     shown(arg)};
    if (i + 1 >= args.size()) throw BadInput{"option " + std::string(arg) + " needs a value"};
    if (!opt.emplace(arg, args[++i]).second)
      throw BadInput{"option " + std::string(arg) + " given twice"};
  }
  auto has = [&](std::string_view k) { return opt.count(k) != 0; };

  TimesRequest r;
  r.json = json;
  if (has("--city")) {
    if (has("--lat") || has("--lon")) throw BadInput{"--city cannot be combined with --lat/--lon"};
    const std::string_view v = opt["--city"];
    const auto n = v.size() <= 2 ? parseDigits(v, v.size()) : std::nullopt;
    if (!n || *n >= static_cast<int>(kCityCount))
      throw BadInput{"--city must be a row 0-" + std::to_string(kCityCount - 1) +
                     " of the city table, got " + shown(v)};
    r.city = static_cast<std::size_t>(*n);
    r.lat = kCities[*r.city].lat;
    r.lon = kCities[*r.city].lon;
  } else {
    if (!has("--lat") || !has("--lon")) throw BadInput{"give --lat and --lon, or --city"};
    const auto lat = parseNumber(opt["--lat"]);
    if (!lat || *lat < -90 || *lat > 90)
      throw BadInput{"--lat must be a number from -90 to 90, got " + shown(opt["--lat"])};
    const auto lon = parseNumber(opt["--lon"]);
    if (!lon || *lon < -180 || *lon > 180)
      throw BadInput{"--lon must be a number from -180 to 180, got " + shown(opt["--lon"])};
    r.lat = *lat;
    r.lon = *lon;
  }

  if (has("--date") == has("--month"))
    throw BadInput{has("--date") ? "--date and --month cannot be combined"
                                 : "give --date or --month"};
  if (has("--date")) {
    const auto d = parseDate(opt["--date"]);
    if (!d) throw BadInput{"--date must be a day YYYY-MM-DD, got " + shown(opt["--date"])};
    r.days.push_back(*d);
  } else {
    const auto ym = parseYearMonth(opt["--month"]);
    if (!ym) throw BadInput{"--month must be YYYY-MM, got " + shown(opt["--month"])};
    for (int day = 1; day <= daysInMonth(ym->year, ym->month); ++day)
      r.days.push_back({ym->year, ym->month, day});
    r.monthly = true;
  }

  if (has("--offset")) {
    const auto o = parseNumber(opt["--offset"]);
    if (!o || *o < -12 || *o > 14)
      throw BadInput{"--offset must be hours from -12 to 14, got " + shown(opt["--offset"])};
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

}  // namespace kelvara::cli
