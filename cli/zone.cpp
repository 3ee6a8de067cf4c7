#include "zone.hpp"

#include <stdlib.h>  // getenv, setenv, unsetenv
#include <time.h>    // tzset, localtime_r, mktime, tm_gmtoff

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelvara::cli {

namespace {

std::string zonePath(std::string_view name) {
  return std::string(kZoneDir) + "/" + std::string(name);
}

// Points TZ at one zone file for its lifetime and puts the previous value back afterwards; the
// C library's local time follows TZ only after tzset().
class TzOverride {
 public:
  explicit TzOverride(std::string_view name) {
    if (const char* old = getenv("TZ")) previous_ = old;
    // ":<absolute path>" is read as that file as it is, so TZDIR cannot redirect the lookup to a
    // file other than the one zoneInstalled checked.
    setenv("TZ", (":" + zonePath(name)).c_str(), 1);
    tzset();
  }
  ~TzOverride() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TzOverride(const TzOverride&) = delete;
  TzOverride& operator=(const TzOverride&) = delete;

 private:
  std::optional<std::string> previous_;
};

std::optional<std::int64_t> offsetOfLocalTime(time_t t) {
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace

bool isZoneName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos)
    return false;
  for (const char c : name) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-' || c == '/';
    if (!allowed) return false;
  }
  return true;
}

bool zoneInstalled(std::string_view name) {
  if (!isZoneName(name)) return false;
  const std::string path = zonePath(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // Text files live beside the zones (leapseconds, tzdata.zi); a compiled zone starts "TZif".
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, sizeof magic);
  return in && std::string_view(magic, sizeof magic) == "TZif";
}

std::optional<std::int64_t> utcOffsetAt(std::string_view name, std::int64_t t) {
  if (!zoneInstalled(name)) return std::nullopt;
  const TzOverride tz(name);
  return offsetOfLocalTime(static_cast<time_t>(t));
}

std::optional<std::int64_t> utcOffsetAtLocalNoon(std::string_view name, int year, int month,
                                                 int day) {
  if (!zoneInstalled(name)) return std::nullopt;
  const TzOverride tz(name);
  struct tm noon {};
  noon.tm_year = year - 1900;
  noon.tm_mon = month - 1;
  noon.tm_mday = day;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;  // let the zone's rules say whether summer time applies
  errno = 0;
  const time_t t = mktime(&noon);
  // -1 is also a real instant (1969-12-31 23:59:59 UTC); only errno tells a failure.
  if (t == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  return offsetOfLocalTime(t);
}

}  // namespace kelvara::cli
