// The core's UTF-8 codec against the harness's own: decoding as the WHATWG decoder does, the
// offset of the first ill-formed byte, decode then encode giving back well-formed input, and the
// input read as code points encoding to well-formed UTF-8 that decodes back.
#include "kelvara/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support.hpp"

using namespace kelvara::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  const std::u32string decoded = kelvara::decodeUtf8(in);
  check(decoded == decodeWhatwg(in), "decodeUtf8 differs from the WHATWG decoder");
  for (char32_t c : decoded) check(isScalar(c), "decodeUtf8 gave a surrogate or a value too big");

  const std::size_t bad = kelvara::findIllFormedUtf8(in);
  check(bad == firstIllFormed(in), "findIllFormedUtf8 gave another offset");

  const std::string encoded = kelvara::encodeUtf8(decoded);
  check(isValidUtf8(encoded), "encodeUtf8(decodeUtf8(x)) is not well-formed");
  check(encoded == encodeScalars(decoded), "encodeUtf8 differs from the harness's encoder");
  check(kelvara::decodeUtf8(encoded) == decoded, "decoding the re-encoded text changed it");
  if (bad == std::string_view::npos) check(encoded == in, "well-formed input did not round-trip");

  // The same bytes as code points, four little-endian bytes each, values of every size included.
  std::u32string points;
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    points += char32_t(data[i]) | char32_t(data[i + 1]) << 8 | char32_t(data[i + 2]) << 16 |
              char32_t(data[i + 3]) << 24;
  }
  const std::string fromPoints = kelvara::encodeUtf8(points);
  check(isValidUtf8(fromPoints), "encodeUtf8 gave ill-formed UTF-8");
  check(fromPoints == encodeScalars(points), "encodeUtf8 differs from the harness's encoder");
  std::u32string expected = points;
  for (char32_t& c : expected)
    if (!isScalar(c)) c = 0xFFFD;
  check(kelvara::decodeUtf8(fromPoints) == expected, "code points did not round-trip");
  return 0;
}
