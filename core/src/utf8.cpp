// UTF-8 in and out: one decoding step shared by the decoder and the well-formedness search.
#include "kelvara/utf8.hpp"

#include <cstdint>

namespace kelvara {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One character or one maximal ill-formed subsequence starting at byte `i` (i < utf8.size()).
struct Step {
  char32_t cp;         // the code point, when `wellFormed`
  std::size_t length;  // bytes taken, at least 1
  bool wellFormed;
};

Step decodeAt(std::string_view utf8, std::size_t i) {
  const std::size_t n = utf8.size();
  const auto b = static_cast<std::uint8_t>(utf8[i]);
  if (b < 0x80) return {b, 1, true};
  // Well-formed sequences: the lead byte fixes the length and the range of the second byte
  // (which excludes overlong forms, surrogates and values above U+10FFFF).
  std::size_t len = 0;
  char32_t cp = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};  // continuation byte without a lead, C0, C1, F5-FF
  }
  std::size_t j = i + 1;
  while (j < n && j - i < len) {
    const auto c = static_cast<std::uint8_t>(utf8[j]);
    if (c < lo || c > hi) break;
    cp = (cp << 6) | (c & 0x3F);
    lo = 0x80;
    hi = 0xBF;
    ++j;
  }
  // A truncated sequence is one maximal ill-formed subsequence: the next step starts at the byte
  // that broke it.
  return {cp, j - i, j - i == len};
}

}  // namespace

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Step s = decodeAt(utf8, i);
    out += s.wellFormed ? s.cp : kReplacement;
    i += s.length;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::size_t findIllFormedUtf8(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const Step s = decodeAt(utf8, i);
    if (!s.wellFormed) return i;
    i += s.length;
  }
  return std::string_view::npos;
}

}  // namespace kelvara
