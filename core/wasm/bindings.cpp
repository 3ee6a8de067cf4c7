// The core's only JavaScript boundary: each function here has one documented signature.
#include <emscripten/bind.h>

#include <string>

#include "kelvara/julian.hpp"
#include "kelvara/version.hpp"

namespace {
std::string version() { return kelvara::kVersion; }
}  // namespace

EMSCRIPTEN_BINDINGS(kelvara_core) {
  // julianDate(year, month, day) -> number: Julian date at 0h UT of a Gregorian day.
  emscripten::function("julianDate", &kelvara::julianDate);
  // version() -> string: the core's release number.
  emscripten::function("version", &version);
}
