// The one UTF-8 codec of the project: decoding, encoding and finding where well-formed UTF-8
// stops.
//
// Ill-formed input never fails: each maximal ill-formed subsequence (a stray continuation byte, a
// truncated or overlong sequence, an encoded surrogate, a value above U+10FFFF) decodes to one
// U+FFFD, the same result a browser's TextDecoder gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara {

// Decodes UTF-8 to code points (ill-formed input as described above).
std::u32string decodeUtf8(std::string_view utf8);

// Encodes code points as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
std::string encodeUtf8(std::u32string_view text);

// Byte offset of the first maximal ill-formed subsequence (the first byte that decodeUtf8 turns
// into U+FFFD without it being an encoded U+FFFD), or std::string_view::npos for well-formed text.
std::size_t findIllFormedUtf8(std::string_view utf8);

}  // namespace kelvara
