#include "zone.hpp"

#include <fcntl.h>     // open
#include <stdlib.h>    // getenv, setenv, unsetenv
#include <sys/stat.h>  // stat, fstat
#include <time.h>      // tzset, localtime_r, mktime, tm_gmtoff
#include <unistd.h>    // read, close

#include <cerrno>
#include <string>

namespace kelvara::cli {

namespace {

std::string zonePath(std::string_view dir, std::string_view name) {
  return std::string(dir) + "/" + std::string(name);
}

// Real zone files are a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxZoneFile = 1 << 20;

// The bytes of the regular file at `path`; nothing when it is something else, cannot be read or
// is too large. Opened without blocking, so a FIFO or device in a zone's place cannot hang the
// lookup, and checked again through the open descriptor in case the path changed in between.
std::optional<std::string> readRegularFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string bytes;
  char buf[4096];
  while (ok) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
    ok = bytes.size() <= kMaxZoneFile;
  }
  close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

// Whether `data` is a whole compiled zone file (TZif, RFC 8536): a header whose counts agree,
// every block they announce, indexes within their tables, and for version 2 and later the
// second header, its 64-bit block and the rule line that closes the file. The C library takes a
// zone file it cannot load as UTC without a word (and crashes on some), so only such files are
// handed to it.
bool isCompleteTzif(std::string_view data) {
  constexpr std::size_t kHeader = 44;
  std::size_t at = 0;
  // The header at `at` and the block after it, with times of `timeSize` bytes; `check` also
  // checks the contents (readers of version 2 files only skip the first block).
  const auto block = [&](std::size_t timeSize, bool check) {
    if (data.size() - at < kHeader || data.substr(at, 4) != "TZif") return false;
    const auto count = [&](std::size_t i) {
      std::uint64_t v = 0;
      for (std::size_t k = 0; k < 4; ++k)
        v = v << 8 | static_cast<unsigned char>(data[at + 20 + 4 * i + k]);
      return v;
    };
    const std::uint64_t isUt = count(0), isStd = count(1), leaps = count(2), times = count(3),
                        types = count(4), chars = count(5);
    at += kHeader;
    if (check && (types == 0 || chars == 0 || (isUt != 0 && isUt != types) ||
                  (isStd != 0 && isStd != types)))
      return false;
    const std::uint64_t size =
        times * timeSize + times + types * 6 + chars + leaps * (timeSize + 4) + isStd + isUt;
    if (size > data.size() - at) return false;
    if (check) {
      const std::string_view typeOf = data.substr(at + times * timeSize, times);
      for (const char t : typeOf)
        if (static_cast<unsigned char>(t) >= types) return false;
      const std::string_view infos = data.substr(at + times * timeSize + times, types * 6);
      for (std::size_t i = 0; i < infos.size(); i += 6) {
        const auto isDst = static_cast<unsigned char>(infos[i + 4]);
        const auto abbreviation = static_cast<unsigned char>(infos[i + 5]);
        if (isDst > 1 || abbreviation >= chars) return false;
      }
    }
    at += size;
    return true;
  };
  if (data.size() < 5) return false;
  const char version = data[4];
  if (version == '\0') return block(4, true);
  if (version < '2' || !block(4, false) || !block(8, true)) return false;
  return at < data.size() && data[at] == '\n' && data.find('\n', at + 1) != std::string_view::npos;
}

// Points TZ at one zone file for its lifetime and puts the previous value back afterwards; the
// C library's local time follows TZ only after tzset().
class TzOverride {
 public:
  explicit TzOverride(const std::string& path) {
    if (const char* old = getenv("TZ")) previous_ = old;
    // ":<absolute path>" is read as that file as it is, so TZDIR cannot redirect the lookup to a
    // file other than the one zoneInstalled checked.
    setenv("TZ", (":" + path).c_str(), 1);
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

bool zoneInstalled(std::string_view name, std::string_view dir) {
  if (!isZoneName(name)) return false;
  // Text files beside the zones (leapseconds, tzdata.zi) are refused here too.
  const auto bytes = readRegularFile(zonePath(dir, name));
  return bytes && isCompleteTzif(*bytes);
}

std::optional<std::int64_t> utcOffsetAt(std::string_view name, std::int64_t t,
                                        std::string_view dir) {
  if (!zoneInstalled(name, dir)) return std::nullopt;
  const TzOverride tz(zonePath(dir, name));
  return offsetOfLocalTime(static_cast<time_t>(t));
}

std::optional<std::int64_t> utcOffsetAtLocalNoon(std::string_view name, int year, int month,
                                                 int day, std::string_view dir) {
  if (!zoneInstalled(name, dir)) return std::nullopt;
  const TzOverride tz(zonePath(dir, name));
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
