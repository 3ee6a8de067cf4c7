// What every harness shares: a check that aborts with a message (libFuzzer then saves the input),
// and a UTF-8 validator, decoder and encoder written here from the Unicode tables, independent of
// the core's codec, so that the harnesses can judge the core's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::fuzz {

// Fails the run: libFuzzer reports the abort as a crash and writes the input to crash-<hash>.
[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz check failed: %s", what);
  if (!detail.empty()) std::fprintf(stderr, " [%.*s]", int(detail.size()), detail.data());
  std::fprintf(stderr, "\n");
  std::abort();
}

inline void check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) fail(what, detail);
}

// The input as text, split at every NUL byte (a trailing NUL gives a last, empty part).
inline std::vector<std::string> splitAtNul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  return parts;
}

// ---- UTF-8, from the table of well-formed byte sequences (Unicode, chapter 3) -----------------

struct SequenceRule {
  std::uint8_t leadFirst, leadLast;  // lead bytes this rule covers
  std::uint8_t length;               // bytes in the sequence
  std::uint8_t secondFirst, secondLast;
};

// Every continuation byte after the second is 80..BF.
inline constexpr SequenceRule kRules[] = {
    {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// Length of the well-formed sequence at `i`, or 0 when none starts there.
inline std::size_t wellFormedLengthAt(std::string_view s, std::size_t i) {
  const auto lead = static_cast<std::uint8_t>(s[i]);
  for (const SequenceRule& r : kRules) {
    if (lead < r.leadFirst || lead > r.leadLast) continue;
    if (s.size() - i < r.length) return 0;
    for (std::size_t k = 1; k < r.length; ++k) {
      const auto b = static_cast<std::uint8_t>(s[i + k]);
      const std::uint8_t lo = k == 1 ? r.secondFirst : 0x80, hi = k == 1 ? r.secondLast : 0xBF;
      if (b < lo || b > hi) return 0;
    }
    return r.length;
  }
  return 0;
}

// Offset of the first byte that does not start a well-formed sequence, or npos.
inline std::size_t firstIllFormed(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = wellFormedLengthAt(s, i);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

inline bool isValidUtf8(std::string_view s) { return firstIllFormed(s) == std::string_view::npos; }

// The decoder of the WHATWG Encoding Standard (one U+FFFD per maximal ill-formed subsequence).
inline std::u32string decodeWhatwg(std::string_view s) {
  std::u32string out;
  char32_t cp = 0;
  int seen = 0, needed = 0;
  std::uint8_t lower = 0x80, upper = 0xBF;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (needed == 0) {
      ++i;
      if (b <= 0x7F) {
        out += b;
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1, cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2, cp = b & 0xF;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3, cp = b & 0x7;
      } else {
        out += 0xFFFD;
      }
      continue;
    }
    if (b < lower || b > upper) {
      // The byte is read again as the start of what follows.
      cp = 0, needed = seen = 0, lower = 0x80, upper = 0xBF;
      out += 0xFFFD;
      continue;
    }
    ++i;
    lower = 0x80, upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      out += cp;
      cp = 0, needed = seen = 0;
    }
  }
  if (needed != 0) out += 0xFFFD;
  return out;
}

// A code point that has a UTF-8 form: not a surrogate, not above U+10FFFF.
inline bool isScalar(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

inline std::string encodeScalars(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (!isScalar(c)) c = 0xFFFD;
    const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static constexpr std::uint8_t kLeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int k = 0; k < length; ++k) {
      const int shift = 6 * (length - 1 - k);
      const auto bits = static_cast<std::uint8_t>((c >> shift) & (k == 0 ? 0x7F : 0x3F));
      out += static_cast<char>(k == 0 ? (kLeadMark[length] | bits) : (0x80 | bits));
    }
  }
  return out;
}

}  // namespace kelvara::fuzz
