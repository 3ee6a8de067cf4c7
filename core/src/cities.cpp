// The 36 built-in cities, in the order of the stored index.
#include "kelvara/cities.hpp"

namespace kelvara {

const std::array<City, kCityCount> kCities = {{
    // name, city, country, lat, lon, zone
    {"القاهرة", "Cairo", "Egypt", 30.04427, 31.23525, "Africa/Cairo"},                  // 0
    {"الجيزة", "Giza", "Egypt", 30.00957, 31.21381, "Africa/Cairo"},                    // 1
    {"الإسكندرية", "Alexandria", "Egypt", 31.2105, 29.91253, "Africa/Cairo"},           // 2
    {"المنصورة", "Mansoura", "Egypt", 31.04246, 31.3746, "Africa/Cairo"},               // 3
    {"أسيوط", "Asyut", "Egypt", 27.18261, 31.18335, "Africa/Cairo"},                    // 4
    {"الأقصر", "Luxor", "Egypt", 25.70231, 32.64934, "Africa/Cairo"},                   // 5
    {"أسوان", "Aswan", "Egypt", 24.09007, 32.89857, "Africa/Cairo"},                    // 6
    {"بورسعيد", "Port Said", "Egypt", 31.26004, 32.28612, "Africa/Cairo"},              // 7
    {"الإسماعيلية", "Ismailia", "Egypt", 30.60314, 32.27927, "Africa/Cairo"},           // 8
    {"السويس", "Suez", "Egypt", 29.96946, 32.5567, "Africa/Cairo"},                     // 9
    {"طنطا", "Tanta", "Egypt", 30.78166, 30.99566, "Africa/Cairo"},                     // 10
    {"الزقازيق", "Zagazig", "Egypt", 30.58628, 31.51119, "Africa/Cairo"},               // 11
    {"مكة المكرمة", "Makkah", "Saudi Arabia", 21.4211, 39.82223, "Asia/Riyadh"},        // 12
    {"المدينة المنورة", "Madinah", "Saudi Arabia", 24.46729, 39.6058, "Asia/Riyadh"},   // 13
    {"الرياض", "Riyadh", "Saudi Arabia", 24.68208, 46.68723, "Asia/Riyadh"},            // 14
    {"جدة", "Jeddah", "Saudi Arabia", 21.4817, 39.1828, "Asia/Riyadh"},                 // 15
    {"دبي", "Dubai", "United Arab Emirates", 25.26951, 55.30884, "Asia/Dubai"},         // 16
    {"أبوظبي", "Abu Dhabi", "United Arab Emirates", 24.46918, 54.37173, "Asia/Dubai"},  // 17
    {"الدوحة", "Doha", "Qatar", 25.29424, 51.51967, "Asia/Qatar"},                      // 18
    {"مدينة الكويت", "Kuwait City", "Kuwait", 29.37332, 47.97162, "Asia/Kuwait"},       // 19
    {"عمّان", "Amman", "Jordan", 31.9518, 35.94042, "Asia/Amman"},                       // 20
    {"القدس", "Jerusalem", "Palestine", 31.78001, 35.21882, "Asia/Jerusalem"},          // 21
    {"بيروت", "Beirut", "Lebanon", 33.89607, 35.50678, "Asia/Beirut"},                  // 22
    {"دمشق", "Damascus", "Syria", 33.51656, 36.31708, "Asia/Damascus"},                 // 23
    {"بغداد", "Baghdad", "Iraq", 33.3421, 44.39307, "Asia/Baghdad"},                    // 24
    {"تونس", "Tunis", "Tunisia", 36.80001, 10.1827, "Africa/Tunis"},                    // 25
    {"الجزائر", "Algiers", "Algeria", 36.77156, 3.0593, "Africa/Algiers"},              // 26
    {"الرباط", "Rabat", "Morocco", 34.01791, -6.83612, "Africa/Casablanca"},            // 27
    {"طرابلس", "Tripoli", "Libya", 32.89534, 13.18105, "Africa/Tripoli"},               // 28
    {"الخرطوم", "Khartoum", "Sudan", 15.58651, 32.52318, "Africa/Khartoum"},            // 29
    {"إسطنبول", "Istanbul", "Turkey", 41.06201, 28.98877, "Europe/Istanbul"},           // 30
    {"لندن", "London", "United Kingdom", 51.50643, -0.12719, "Europe/London"},          // 31
    {"باريس", "Paris", "France", 48.85717, 2.3414, "Europe/Paris"},                     // 32
    {"برلين", "Berlin", "Germany", 52.51604, 13.37691, "Europe/Berlin"},                // 33
    {"نيويورك", "New York", "United States", 40.71453, -74.00712, "America/New_York"},  // 34
    {"لوس أنجلوس", "Los Angeles", "United States", 34.05357, -118.24545,
     "America/Los_Angeles"},  // 35
}};

const std::array<std::string_view, kCityCount> kCityEn = [] {
  std::array<std::string_view, kCityCount> names{};
  for (std::size_t i = 0; i < kCityCount; ++i) names[i] = kCities[i].city;
  return names;
}();

}  // namespace kelvara
