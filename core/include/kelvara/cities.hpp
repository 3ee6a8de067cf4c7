// The 36 built-in cities: coordinates, IANA zone and display names, in the order of the stored
// index.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelvara {

struct City {
  std::string_view name;     // Arabic display name (UTF-8)
  std::string_view city;     // English name, also the English display name
  std::string_view country;  // English country name
  double lat;                // decimal degrees, north positive
  double lon;                // decimal degrees, east positive
  std::string_view tz;       // IANA time-zone name
};

inline constexpr std::size_t kCityCount = 36;

// The table; a row's index is the stored city choice (row 0, Cairo, is the default).
extern const std::array<City, kCityCount> kCities;

// The English names in table order (the English interface's labels).
extern const std::array<std::string_view, kCityCount> kCityEn;

}  // namespace kelvara
