// The command line of kelvara-cli: the checks of each option and the request they add up to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/prayer.hpp"

namespace kelvara::cli {

// Bad input: reported as one line on stderr, exit 2.
struct BadInput {
  std::string message;
};

// A user's text as it may appear inside an error line: quoted, at most 60 characters (then "…",
// cut between characters); control and invisible layout characters as \x1b or \u0085, bytes
// that are not UTF-8 as \xff, and '\' as "\\", so the line stays one line that shows what was
// given and nothing in it acts on the terminal.
std::string shown(std::string_view s);

struct Date {
  int year, month, day;
};

struct TimesRequest {
  double lat = 0, lon = 0;
  std::optional<std::size_t> city;  // row of the city table
  std::optional<double> offset;     // hours east of UTC; unset: the city's zone, day by day
  int asrFactor = 1;
  HighLatRule highLat = HighLatRule::kNone;  // --high-lat
  bool json = false;
  std::vector<Date> days;
  bool monthly = false;  // --month: one line per day
};

// The options of `times` (the words after the command); throws BadInput.
TimesRequest parseTimes(const std::vector<std::string_view>& args);

}  // namespace kelvara::cli
