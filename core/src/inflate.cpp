// Base64 and raw DEFLATE decoding (RFC 4648, RFC 1951): canonical Huffman codes decoded by
// counting code lengths, one bit at a time, which is small and ample for a few megabytes once.
#include "kelvara/inflate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kelvara {

namespace {
// Each byte's base64 digit value; kSkip for white space, kPad for '=', kBad for anything else.
constexpr std::uint8_t kBad = 255, kSkip = 254, kPad = 253;
constexpr std::array<std::uint8_t, 256> base64Digits() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kBad;
  for (int i = 0; i < 26; ++i) {
    t[static_cast<std::size_t>('A' + i)] = static_cast<std::uint8_t>(i);
    t[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i)
    t[static_cast<std::size_t>('0' + i)] = static_cast<std::uint8_t>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  t['='] = kPad;
  for (const char c : {' ', '\n', '\r', '\t', '\f'}) t[static_cast<std::size_t>(c)] = kSkip;
  return t;
}
constexpr auto kDigits = base64Digits();
}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t n = 0;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t padding = 0;
  std::size_t digits = 0;
  for (const char c : text) {
    const std::uint8_t v = kDigits[static_cast<unsigned char>(c)];
    if (v < 64) {
      if (padding) return std::nullopt;  // a digit after padding
      ++digits;
      acc = (acc << 6) | v;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out[n++] = static_cast<char>((acc >> bits) & 0xFF);
      }
    } else if (v == kPad) {
      ++padding;
    } else if (v == kBad) {
      return std::nullopt;
    }
  }
  const std::size_t rest = digits % 4;
  if (rest == 1 || padding > 2 || (padding && (rest + padding) % 4 != 0)) return std::nullopt;
  out.resize(n);
  return out;
}

namespace {

// Bits of the stream, least significant first, through a 64-bit buffer. Reading past the end
// gives zero bits and marks the reader as overrun, which every caller turns into a failure.
class BitReader {
 public:
  explicit BitReader(std::string_view in) : in_(in) {}
  // The next n bits (n <= 32) without consuming them.
  std::uint32_t peek(int n) {
    while (count_ < n) {
      const std::uint64_t b = pos_ < in_.size() ? static_cast<unsigned char>(in_[pos_]) : 0;
      if (pos_ >= in_.size()) ++past_;
      ++pos_;
      buf_ |= b << count_;
      count_ += 8;
    }
    return static_cast<std::uint32_t>(buf_ & ((std::uint64_t{1} << n) - 1));
  }
  void drop(int n) {
    buf_ >>= n;
    count_ -= n;
  }
  int bits(int n) {
    if (n == 0) return 0;
    const std::uint32_t v = peek(n);
    drop(n);
    return overrun() ? -1 : static_cast<int>(v);
  }
  int bit() { return bits(1); }
  void alignToByte() { drop(count_ % 8); }
  // A whole byte after alignToByte; -1 past the end.
  int byte() { return bits(8); }
  // Whether more bits were taken than the input has (bits still buffered are not taken).
  bool overrun() const { return past_ * 8 > static_cast<std::size_t>(count_); }
  // Whole bytes not yet taken, after alignToByte.
  std::size_t bytesLeft() const {
    return in_.size() + past_ - pos_ + static_cast<std::size_t>(count_ / 8) - past_;
  }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
  std::size_t past_ = 0;  // bytes of zeros read beyond the end
  std::uint64_t buf_ = 0;
  int count_ = 0;
};

constexpr int kMaxBits = 15;

// A canonical Huffman code as one lookup table indexed by the next `width` bits of the stream
// (width = the longest code length): each entry holds the symbol and its code length, 0 for bit
// patterns that start no code (an incomplete code).
struct Huffman {
  std::vector<std::uint32_t> table;
  int width = 0;

  // False when the lengths over-subscribe the code. An incomplete code is allowed (as zlib does
  // for a distance code with one symbol); its missing codes fail when met.
  bool build(const int* lengths, int n) {
    std::array<int, kMaxBits + 1> count{};
    for (int i = 0; i < n; ++i) ++count[static_cast<std::size_t>(lengths[i])];
    count[0] = 0;
    int left = 1;
    width = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      left = (left << 1) - count[static_cast<std::size_t>(len)];
      if (left < 0) return false;
      if (count[static_cast<std::size_t>(len)]) width = len;
    }
    std::array<int, kMaxBits + 2> next{};
    int code = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code = (code + count[static_cast<std::size_t>(len) - 1]) << 1;
      next[static_cast<std::size_t>(len)] = code;
    }
    table.assign(std::size_t{1} << width, 0);
    for (int sym = 0; sym < n; ++sym) {
      const int len = lengths[sym];
      if (!len) continue;
      const int c = next[static_cast<std::size_t>(len)]++;
      // The code's bits come first-bit-first in the stream: reverse them into the index.
      int rev = 0;
      for (int i = 0; i < len; ++i) rev |= ((c >> i) & 1) << (len - 1 - i);
      for (std::size_t at = static_cast<std::size_t>(rev); at < table.size();
           at += std::size_t{1} << len) {
        table[at] = (static_cast<std::uint32_t>(sym) << 4) | static_cast<std::uint32_t>(len);
      }
    }
    return true;
  }

  // The next symbol; -1 for a code that is not in the table or the end of the input.
  int decode(BitReader& in) const {
    if (width == 0) return -1;
    const std::uint32_t e = table[in.peek(width)];
    const int len = static_cast<int>(e & 15);
    if (len == 0) return -1;
    in.drop(len);
    return in.overrun() ? -1 : static_cast<int>(e >> 4);
  }
};

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's compressed data, with the given codes, appended to `out`.
bool inflateCodes(BitReader& in, const Huffman& lit, const Huffman& dist, std::string& out,
                  std::size_t maxOut) {
  for (;;) {
    const int sym = lit.decode(in);
    if (sym < 0) return false;
    if (sym < 256) {
      if (out.size() >= maxOut) return false;
      out.push_back(static_cast<char>(sym));
      continue;
    }
    if (sym == 256) return true;
    const int li = sym - 257;
    if (li >= 29) return false;
    const int extra = in.bits(kLengthExtra[static_cast<std::size_t>(li)]);
    if (extra < 0) return false;
    const std::size_t len =
        static_cast<std::size_t>(kLengthBase[static_cast<std::size_t>(li)] + extra);
    const int ds = dist.decode(in);
    if (ds < 0 || ds >= 30) return false;
    const int dextra = in.bits(kDistExtra[static_cast<std::size_t>(ds)]);
    if (dextra < 0) return false;
    const std::size_t d =
        static_cast<std::size_t>(kDistBase[static_cast<std::size_t>(ds)] + dextra);
    if (d > out.size() || len > maxOut - out.size()) return false;
    const std::size_t from = out.size() - d;
    const std::size_t at = out.size();
    out.resize(at + len);
    char* p = out.data();
    for (std::size_t i = 0; i < len; ++i) p[at + i] = p[from + i];  // may overlap itself
  }
}

bool fixedCodes(Huffman& lit, Huffman& dist) {
  std::array<int, 288> lengths{};
  for (int i = 0; i < 144; ++i) lengths[static_cast<std::size_t>(i)] = 8;
  for (int i = 144; i < 256; ++i) lengths[static_cast<std::size_t>(i)] = 9;
  for (int i = 256; i < 280; ++i) lengths[static_cast<std::size_t>(i)] = 7;
  for (int i = 280; i < 288; ++i) lengths[static_cast<std::size_t>(i)] = 8;
  std::array<int, 30> d{};
  d.fill(5);
  return lit.build(lengths.data(), 288) && dist.build(d.data(), 30);
}

bool dynamicCodes(BitReader& in, Huffman& lit, Huffman& dist) {
  const int nlen = in.bits(5);
  const int ndist = in.bits(5);
  const int ncode = in.bits(4);
  if (nlen < 0 || ndist < 0 || ncode < 0) return false;
  const int hlit = nlen + 257;
  const int hdist = ndist + 1;
  if (hlit > 286 || hdist > 30) return false;
  static constexpr std::array<int, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                 11, 4,  12, 3, 13, 2, 14, 1, 15};
  std::array<int, 19> codeLengths{};
  for (int i = 0; i < ncode + 4; ++i) {
    const int v = in.bits(3);
    if (v < 0) return false;
    codeLengths[static_cast<std::size_t>(kOrder[static_cast<std::size_t>(i)])] = v;
  }
  Huffman lencode;
  if (!lencode.build(codeLengths.data(), 19)) return false;
  std::array<int, 286 + 30> lengths{};
  int index = 0;
  while (index < hlit + hdist) {
    const int sym = lencode.decode(in);
    if (sym < 0) return false;
    if (sym < 16) {
      lengths[static_cast<std::size_t>(index++)] = sym;
      continue;
    }
    int repeat;
    int value = 0;
    if (sym == 16) {
      if (index == 0) return false;
      value = lengths[static_cast<std::size_t>(index - 1)];
      repeat = in.bits(2);
      if (repeat < 0) return false;
      repeat += 3;
    } else if (sym == 17) {
      repeat = in.bits(3);
      if (repeat < 0) return false;
      repeat += 3;
    } else {
      repeat = in.bits(7);
      if (repeat < 0) return false;
      repeat += 11;
    }
    if (index + repeat > hlit + hdist) return false;
    while (repeat--) lengths[static_cast<std::size_t>(index++)] = value;
  }
  if (lengths[256] == 0) return false;  // no end-of-block code
  return lit.build(lengths.data(), hlit) && dist.build(lengths.data() + hlit, hdist);
}

}  // namespace

std::optional<std::string> inflateRaw(std::string_view deflated, std::size_t maxOut) {
  BitReader in(deflated);
  std::string out;
  // DEFLATE expands at most about 1032 to 1, so the declared size is reserved only up to that.
  out.reserve(std::min(maxOut, deflated.size() * 1032 + 64));
  for (bool last = false; !last;) {
    const int final = in.bit();
    const int type = in.bits(2);
    if (final < 0 || type < 0) return std::nullopt;
    last = final == 1;
    if (type == 0) {
      in.alignToByte();
      const int a = in.byte(), b = in.byte(), c = in.byte(), d = in.byte();
      if (a < 0 || b < 0 || c < 0 || d < 0) return std::nullopt;
      const int len = a | (b << 8);
      if ((len ^ 0xFFFF) != (c | (d << 8))) return std::nullopt;
      if (static_cast<std::size_t>(len) > maxOut - out.size()) return std::nullopt;
      for (int i = 0; i < len; ++i) {
        const int v = in.byte();
        if (v < 0) return std::nullopt;
        out.push_back(static_cast<char>(v));
      }
    } else if (type == 1 || type == 2) {
      Huffman lit;
      Huffman dist;
      if (!(type == 1 ? fixedCodes(lit, dist) : dynamicCodes(in, lit, dist))) return std::nullopt;
      if (!inflateCodes(in, lit, dist, out, maxOut)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  in.alignToByte();
  if (in.bytesLeft() != 0) return std::nullopt;
  return out;
}

}  // namespace kelvara
