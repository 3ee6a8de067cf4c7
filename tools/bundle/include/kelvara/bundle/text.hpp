// Text helpers for assembling the document: encodings, escaping, positions. UTF-8 checks are the
// core's (kelvara/utf8.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara::bundle {

// Standard base64 (RFC 4648 alphabet, with padding).
std::string base64_encode(std::string_view bytes);

// Escapes & < > " ' for use inside a double- or single-quoted HTML attribute.
std::string html_attr_escape(std::string_view text);

// Makes script text safe inside a <script> element: every "</script" (any case) becomes
// "<\/script" and every "<!--" becomes "<\!--". Both are the same text to JavaScript.
std::string escape_inline_script(std::string_view script);

// First position of `needle` in `haystack` ignoring ASCII case, or npos.
std::size_t find_ascii_ci(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// "line:column" (both from 1, the column counted in characters) of byte offset `pos`.
std::string line_column(std::string_view text, std::size_t pos);

// 1-based line number of byte offset `pos`.
std::size_t line_of(std::string_view text, std::size_t pos);

}  // namespace kelvara::bundle
