// kelvara-cli's option parser on any argument vector (the input split at NUL bytes): it either
// gives a request within the options' ranges, whose times the prayer engine then computes, or
// throws BadInput with a message that is one line of UTF-8; any other exception or a crash is a
// failure.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "args.hpp"
#include "kelvara/cities.hpp"
#include "kelvara/prayer.hpp"
#include "support.hpp"

using namespace kelvara::fuzz;
using kelvara::cli::BadInput;
using kelvara::cli::TimesRequest;

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool isRealDay(const kelvara::cli::Date& d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1) return false;
  return d.day <= kDays[d.month - 1] + (d.month == 2 && isLeap(d.year));
}

void checkRequest(const TimesRequest& r) {
  check(r.lat >= -90 && r.lat <= 90, "latitude out of range");
  check(r.lon >= -180 && r.lon <= 180, "longitude out of range");
  check(!r.city || *r.city < kelvara::kCityCount, "city row out of the table");
  check(!r.offset || (*r.offset >= -12 && *r.offset <= 14), "offset out of range");
  check(r.asrFactor == 1 || r.asrFactor == 2, "Asr factor is neither 1 nor 2");
  check(!r.days.empty(), "no day to compute");
  for (const auto& d : r.days) check(isRealDay(d), "a day that does not exist");

  // The request goes on to the prayer engine: the first and last day, each time "HH:MM" or
  // "--:--" (a city's own zone needs the zone files; its days are computed at UTC+0 here).
  for (const auto* d : {&r.days.front(), &r.days.back()}) {
    const kelvara::Times times = kelvara::timesFor(d->year, d->month, d->day, r.lat, r.lon,
                                                   r.offset.value_or(0), r.asrFactor);
    for (const std::string& t : times) {
      const auto twoDigits = [&t](std::size_t at) {
        const bool digits = t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9';
        return digits ? (t[at] - '0') * 10 + (t[at + 1] - '0') : -1;
      };
      const bool clock = t.size() == 5 && t[2] == ':' && twoDigits(0) >= 0 && twoDigits(0) <= 23 &&
                         twoDigits(3) >= 0 && twoDigits(3) <= 59;
      check(clock || t == kelvara::kNoTime, "a prayer time that is not HH:MM or --:--", t);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input is the empty vector; otherwise every NUL starts another word.
  const std::vector<std::string> words =
      size == 0 ? std::vector<std::string>() : splitAtNul(data, size);
  const std::vector<std::string_view> args(words.begin(), words.end());
  try {
    checkRequest(kelvara::cli::parseTimes(args));
  } catch (const BadInput& e) {
    check(!e.message.empty(), "BadInput without a message");
    // One line of UTF-8 on the terminal: no C0 or C1 control character, no ill-formed byte.
    check(isValidUtf8(e.message), "BadInput message is not UTF-8", e.message);
    for (char32_t c : decodeWhatwg(e.message)) {
      check(c >= 0x20 && !(c >= 0x7F && c <= 0x9F), "BadInput message is not one printable line",
            e.message);
    }
  } catch (const std::exception& e) {
    fail("parseTimes threw something other than BadInput", e.what());
  } catch (...) {
    fail("parseTimes threw something other than BadInput");
  }
  return 0;
}
