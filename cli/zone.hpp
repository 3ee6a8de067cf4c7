// UTC offsets of IANA time zones, answered by the C library from the system's compiled zone files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvara::cli {

// Where the compiled zone files are; a zone name is a path below it. Each lookup takes the
// directory as its last argument so the tests can point it at files of their own.
inline constexpr std::string_view kZoneDir = "/usr/share/zoneinfo";

// Whether `name` can only name something below kZoneDir: non-empty, letters, digits and _ + - /
// only, no "..", no leading '/'.
bool isZoneName(std::string_view name);

// Whether the system has a whole compiled file for the zone `name`: a regular file that can be
// read and holds every part of the TZif format. Checked before asking the C library, which takes
// an unknown or damaged zone silently as UTC.
bool zoneInstalled(std::string_view name, std::string_view dir = kZoneDir);

// Seconds east of UTC in force in zone `name` at the instant `t` (seconds since the epoch).
// Nothing when the zone is not installed or the C library cannot represent the instant.
std::optional<std::int64_t> utcOffsetAt(std::string_view name, std::int64_t t,
                                        std::string_view dir = kZoneDir);

// Seconds east of UTC in force in zone `name` at 12:00 local time of the given day.
std::optional<std::int64_t> utcOffsetAtLocalNoon(std::string_view name, int year, int month,
                                                 int day, std::string_view dir = kZoneDir);

}  // namespace kelvara::cli
