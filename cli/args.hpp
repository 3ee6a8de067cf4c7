// The command line of kelvara-cli: the checks of each option and the request they add up to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::cli {

// Bad input: reported as one line on stderr, exit 2.
struct BadInput {
  std::string message;
};

// A user's text as it may appear inside an error line: quoted, control characters as '?' (they
// would break the line).
std::string shown(std::string_view s);

struct Date {
  int year, month, day;
};

struct TimesRequest {
  double lat = 0, lon = 0;
  std::optional<std::size_t> city;  // row of the city table
  std::optional<double> offset;     // hours east of UTC; unset: the city's zone, day by day
  int asrFactor = 1;
  bool json = false;
  std::vector<Date> days;
  bool monthly = false;  // --month: one line per day
};

// The options of `times` (the words after the command); throws BadInput.
TimesRequest parseTimes(const std::vector<std::string_view>& args);

}  // namespace kelvara::cli
