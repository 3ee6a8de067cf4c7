// The UTF-8 codec: ill-formed input decoded as browsers decode it, encoding of what is not a
// scalar value, every scalar value through both directions, and where well-formed text stops.
#include "kelvara/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace {

using kelvara::decodeUtf8;
using kelvara::encodeUtf8;
using kelvara::findIllFormedUtf8;

constexpr std::size_t kNone = std::string_view::npos;

TEST(Utf8, IllFormedBytesBecomeOneReplacementPerMaximalSubpart) {
  const struct {
    std::string in;
    std::u32string out;
    std::size_t firstIllFormed;
    const char* what;
  } cases[] = {
      {"", U"", kNone, "empty"},
      {"\xE2\x82\xAC\xF0\x9F\x95\x8C", U"\u20AC\U0001F54C", kNone,
       "well-formed three- and four-byte sequences"},
      {"\xEF\xBF\xBD", U"\uFFFD", kNone, "a real replacement character"},
      {"\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", U"\u07FF\uFFFF\U0010FFFF", kNone,
       "the last value of each length"},
      {"a\x80z", U"a\uFFFDz", 1, "continuation byte without a lead"},
      {"\xC0\x80\xC1\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD", 0, "overlong two-byte forms"},
      {"ok\xE0\x80\xAF", U"ok\uFFFD\uFFFD\uFFFD", 2, "overlong three-byte form"},
      {"\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD", 0, "overlong four-byte form"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", 0, "encoded surrogate"},
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", 0, "above U+10FFFF"},
      {"\xF5\xFE\xFF", U"\uFFFD\uFFFD\uFFFD", 0, "bytes that never occur"},
      {"\xD8", U"\uFFFD", 0, "truncated at the end"},
      {"\xF0\x9F\x95(", U"\uFFFD(", 0, "truncated four-byte sequence is one subpart"},
      {"\xD8\xB5\xD9", U"\u0635\uFFFD", 2, "Arabic letter then a cut-off letter"},
      {"\xD8\xB5\xE2\x82\xAC\xE2\x82", U"\u0635\u20AC\uFFFD", 5,
       "cut-off sequence after well-formed ones: its lead byte"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeUtf8(c.in), c.out) << c.what;
    EXPECT_EQ(findIllFormedUtf8(c.in), c.firstIllFormed) << c.what;
  }
}

TEST(Utf8, EncodingReplacesWhatIsNotAScalarValue) {
  const struct {
    std::u32string in;
    std::string out;
  } cases[] = {
      {U"\u0635", "\xD8\xB5"},
      {std::u32string{0xD800, U'a', 0xDFFF, 0x110000, 0xFFFFFFFF}, "\uFFFDa\uFFFD\uFFFD\uFFFD"},
      {std::u32string(1, U'\0'), std::string(1, '\0')},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeUtf8(c.in), c.out);
}

TEST(Utf8, EveryScalarValueRoundTrips) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string bytes = encodeUtf8(std::u32string(1, c));
    const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    ASSERT_EQ(bytes.size(), length) << std::hex << std::uint32_t(c);
    ASSERT_EQ(decodeUtf8(bytes), std::u32string(1, c)) << std::hex << std::uint32_t(c);
    ASSERT_EQ(findIllFormedUtf8(bytes), kNone) << std::hex << std::uint32_t(c);
  }
}

TEST(Utf8, FirstIllFormedByteEndsTheLongestWellFormedPrefix) {
  // Text is well-formed exactly when decoding and encoding it gives it back, so the first
  // ill-formed byte is where the longest prefix with that property ends. Short strings from bytes
  // that start, continue, break or complete sequences, with a fixed seed.
  const unsigned char alphabet[] = {0x20, 0x41, 0x80, 0x8F, 0x9F, 0xA0, 0xBD,
                                    0xBF, 0xC0, 0xC2, 0xD8, 0xDB, 0xE0, 0xED,
                                    0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xB5, 0x8E};
  const auto roundTrips = [](std::string_view s) { return encodeUtf8(decodeUtf8(s)) == s; };
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string in(random() % 12, '\0');
    for (char& b : in) b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
    std::size_t prefix = in.size();
    while (!roundTrips(std::string_view(in).substr(0, prefix))) --prefix;
    ASSERT_EQ(findIllFormedUtf8(in), prefix == in.size() ? kNone : prefix)
        << ::testing::PrintToString(in);
  }
}

}  // namespace
