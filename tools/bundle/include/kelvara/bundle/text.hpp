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

// The languages whose own escapes ascii_escape writes.
enum class TextLanguage { Script, Style, Markup };

// Valid UTF-8 text with every character outside ASCII written as an escape of `language` that
// means the same character: \uXXXX in script (a surrogate pair past U+FFFF; after an escaping
// backslash only "uXXXX", so "\\x" stays one escape), "\X " in style, "&#xX;" in markup. Markup
// may hold no such character inside a <script> or <style> element, whose text takes no character
// references: that throws std::invalid_argument naming its line and column.
std::string ascii_escape(std::string_view utf8, TextLanguage language);

// First position of `needle` in `haystack` ignoring ASCII case, or npos.
std::size_t find_ascii_ci(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// "line:column" (both from 1, the column counted in characters) of byte offset `pos`.
std::string line_column(std::string_view text, std::size_t pos);

// 1-based line number of byte offset `pos`.
std::size_t line_of(std::string_view text, std::size_t pos);

}  // namespace kelvara::bundle
