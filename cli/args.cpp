#include "args.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "kelvara/cities.hpp"
#include "kelvara/utf8.hpp"

namespace kelvara::cli {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// A decimal number: an optional sign, digits, and optionally '.' and more digits ("-0.5",
// "+2", "030"). No spaces, exponents, hexadecimal, "nan" or "inf", and no bare ".5" or "5.".
std::optional<double> parseDecimal(std::string_view s) {
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);  // from_chars takes '-' only
  const std::string_view digits = !plus && !s.empty() && s.front() == '-' ? s.substr(1) : s;
  const std::size_t point = digits.find('.');
  if (!allDigits(digits.substr(0, point))) return std::nullopt;
  if (point != std::string_view::npos && !allDigits(digits.substr(point + 1))) return std::nullopt;
  double v = 0;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v + 0.0;  // -0 is 0
}

// A whole number from 0 to `max`: digits only, leading zeros allowed ("03").
std::optional<int> parseWhole(std::string_view s, int max) {
  if (!allDigits(s)) return std::nullopt;
  const std::size_t first = s.find_first_not_of('0');
  s.remove_prefix(first == std::string_view::npos ? s.size() : first);
  if (s.size() > 9) return std::nullopt;  // beyond any limit here, and beyond int
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  if (v > max) return std::nullopt;
  return v;
}

// Exactly `n` decimal digits.
std::optional<int> parseDigits(std::string_view s, std::size_t n) {
  if (s.size() != n) return std::nullopt;
  return parseWhole(s, 9999);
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

// Characters shown as \uXXXX: the C1 controls, and the format characters and separators that
// change how a line is laid out without being seen (bidirectional marks, embeddings, overrides
// and isolates, zero-width characters, line and paragraph separators, the byte order mark).
bool hiddenInLine(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*x", prefix, digits, value);
  out += buf;
}

}  // namespace

std::string shown(std::string_view s) {
  constexpr std::size_t kMaxChars = 60;
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
  std::string out = "'";
  std::size_t chars = 0;
  // Well-formed stretches character by character, and each byte of an ill-formed sequence alone.
  while (!s.empty()) {
    const std::size_t bad = findIllFormedUtf8(s);
    for (const char32_t c : decodeUtf8(s.substr(0, bad))) {
      if (chars++ == kMaxChars) return out.append(kEllipsis) + "'";
      if (c < 0x20 || c == 0x7F)
        appendHex(out, "\\x", static_cast<unsigned>(c), 2);
      else if (c == '\\')
        out += "\\\\";
      else if (hiddenInLine(c))
        appendHex(out, "\\u", static_cast<unsigned>(c), 4);
      else
        out += encodeUtf8(std::u32string_view(&c, 1));
    }
    if (bad == std::string_view::npos) break;
    if (chars++ == kMaxChars) return out.append(kEllipsis) + "'";
    appendHex(out, "\\x", static_cast<unsigned char>(s[bad]), 2);
    s.remove_prefix(bad + 1);
  }
  return out + "'";
}

TimesRequest parseTimes(const std::vector<std::string_view>& args) {
  static const std::array<std::string_view, 8> kValued = {
      "--lat", "--lon", "--city", "--date", "--month", "--offset", "--asr", "--high-lat"};
  const auto isOptionName = [](std::string_view a) {
    for (auto name : kValued)
      if (a == name) return true;
    return a == "--json";
  };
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
    // An option name where the value should be is a missing value ("--city $CITY --date ..."
    // with CITY unset), not a value to be checked.
    if (i + 1 >= args.size() || isOptionName(args[i + 1]))
      throw BadInput{"option " + std::string(arg) + " needs a value"};
    if (!opt.emplace(arg, args[++i]).second)
      throw BadInput{"option " + std::string(arg) + " given twice"};
  }
  auto has = [&](std::string_view k) { return opt.count(k) != 0; };

  TimesRequest r;
  r.json = json;
  if (has("--city")) {
    if (has("--lat") || has("--lon")) throw BadInput{"--city cannot be combined with --lat/--lon"};
    const std::string_view v = opt["--city"];
    const auto n = parseWhole(v, static_cast<int>(kCityCount) - 1);
    if (!n)
      throw BadInput{"--city must be a row 0-" + std::to_string(kCityCount - 1) +
                     " of the city table, got " + shown(v)};
    r.city = static_cast<std::size_t>(*n);
    r.lat = kCities[*r.city].lat;
    r.lon = kCities[*r.city].lon;
  } else {
    if (!has("--lat") || !has("--lon")) throw BadInput{"give --lat and --lon, or --city"};
    const auto lat = parseDecimal(opt["--lat"]);
    if (!lat || *lat < -90 || *lat > 90)
      throw BadInput{"--lat must be a number from -90 to 90, got " + shown(opt["--lat"])};
    const auto lon = parseDecimal(opt["--lon"]);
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
    const auto o = parseDecimal(opt["--offset"]);
    if (!o || *o < -12 || *o > 14)
      throw BadInput{"--offset must be hours from -12 to 14, got " + shown(opt["--offset"])};
    r.offset = *o;
  } else if (!r.city) {
    throw BadInput{"--offset is required with --lat/--lon"};
  }

  if (has("--asr")) {
    const std::string_view v = opt["--asr"];
    const auto factor = parseWhole(v, 2);
    if (!factor || *factor < 1) throw BadInput{"--asr must be 1 or 2, got " + shown(v)};
    r.asrFactor = *factor;
  }

  if (has("--high-lat")) {
    const std::string_view v = opt["--high-lat"];
    const auto rule = highLatRuleNamed(v);
    if (!rule) throw BadInput{"--high-lat must be none, middle, seventh or angle, got " + shown(v)};
    r.highLat = *rule;
  }
  return r;
}

}  // namespace kelvara::cli
