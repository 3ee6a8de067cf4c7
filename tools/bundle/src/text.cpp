// Text helpers for assembling the document: encodings, escaping, positions.
#include "kelvara/bundle/text.hpp"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "kelvara/utf8.hpp"

namespace kelvara::bundle {

namespace {

// Turns bundle text into forms that can be embedded in a document: base64 for bytes, entities for
// attribute values, and backslash or numeric escapes for scripts, styles and markup. The functions
// keep no shared state; each scans its input once from the left and builds a new string.
// Case-insensitive matching folds only A-Z, so other bytes must match exactly. The ASCII escaper
// leans on the search and position helpers to find raw element text and to report where it failed.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Requires at <= text.size(): the subtraction is unsigned and would wrap to a huge length
// otherwise.
bool starts_with_ci(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[at + i]) != ascii_lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The cast to uint8_t comes first so that a byte of 0x80 or above is not sign-extended over
    // its neighbours.
    const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                            (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                            std::uint32_t(std::uint8_t(bytes[i + 2]));
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One or two leftover bytes are padded with zero bits and '=': "M" becomes "TQ==" and "Ma"
  // becomes "TWE=".
  if (rest > 0) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Works in a single pass, so the '&' of an entity just written is not escaped again. Both quote
// kinds are replaced, so the result fits either attribute delimiter.
std::string html_attr_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Breaks up the sequences an HTML parser reacts to inside a script element. In a JavaScript string
// literal "<\/script" still means "</script", so the value is unchanged.
std::string escape_inline_script(std::string_view script) {
  std::string out;
  out.reserve(script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '<' && starts_with_ci(script, i, "</script")) {
      out += "<\\/";
      ++i;  // the '/' is written above; "script" follows unchanged
    } else if (c == '<' && starts_with_ci(script, i, "<!--")) {
      out += "<\\!";
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// The length of the UTF-8 sequence whose lead byte is `b` (the text is valid by contract).
std::size_t sequence_length(std::uint8_t b) { return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2; }

// Pads with zeros to at least the given digits: 0xE9 gives "00E9" for 4 and "E9" for 1.
std::string hex(char32_t value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(value));
  return buf;
}

// An odd run means the last backslash is still open and will escape whatever is appended next; in
// an even run they pair off.
bool after_odd_backslashes(const std::string& out) {
  std::size_t n = 0;
  while (n < out.size() && out[out.size() - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

}  // namespace

// ASCII passes through unchanged; each other character becomes an escape suited to the language.
// Throws std::invalid_argument for markup with such a character in script or style text, where
// character references are not decoded.
std::string ascii_escape(std::string_view utf8, TextLanguage language) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 4);
  std::size_t raw_end = 0;  // in markup, where the current <script>/<style> element's text ends
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    if (language == TextLanguage::Markup && c == '<' && i >= raw_end) {
      for (const std::string_view tag : {std::string_view("script"), std::string_view("style")}) {
        const std::size_t after = i + 1 + tag.size();
        // The character after the name must end it, so "<scripted>" does not count as a script
        // element.
        if (starts_with_ci(utf8, i + 1, tag) && after < utf8.size() &&
            (utf8[after] == '>' || utf8[after] == ' ' || utf8[after] == '\t' ||
             utf8[after] == '\n' || utf8[after] == '/')) {
          // Without a closing tag the raw range runs to the end of the input.
          const std::size_t close = find_ascii_ci(utf8, "</" + std::string(tag), after);
          raw_end = close == std::string_view::npos ? utf8.size() : close;
        }
      }
    }
    if (static_cast<std::uint8_t>(c) < 0x80) {
      out += c;
      ++i;
      continue;
    }
    const std::size_t length = sequence_length(static_cast<std::uint8_t>(c));
    const char32_t cp = decodeUtf8(utf8.substr(i, length)).front();
    switch (language) {
      case TextLanguage::Script: {
        // If the source already has an open backslash before the character, that one is reused;
        // adding another would form an escaped backslash followed by plain text.
        const bool escaped = after_odd_backslashes(out);
        if (cp < 0x10000) {
          out += (escaped ? "u" : "\\u") + hex(cp, 4);
        } else {
          const char32_t v = cp - 0x10000;
          out += (escaped ? "u" : "\\u") + hex(0xD800 + (v >> 10), 4) + "\\u" +
                 hex(0xDC00 + (v & 0x3FF), 4);
        }
        break;
      }
      case TextLanguage::Style:
        // The trailing space ends the CSS escape, so a following hex digit is not read as part of
        // it.
        out += (after_odd_backslashes(out) ? "" : "\\") + hex(cp, 1) + " ";
        break;
      case TextLanguage::Markup:
        if (i < raw_end) {
          throw std::invalid_argument(
              line_column(utf8, i) +
              ": a character outside ASCII inside a <script> or <style> element");
        }
        out += "&#x" + hex(cp, 1) + ";";
        break;
    }
    i += length;
  }
  return out;
}

// Returns npos if nothing matches or from lies past the end; an empty needle matches at from
// itself.
std::size_t find_ascii_ci(std::string_view haystack, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= haystack.size() ? from : std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
    if (starts_with_ci(haystack, i, needle)) return i;
  }
  return std::string_view::npos;
}

// Lines count from 1, and a newline at pos itself is not yet counted.
std::size_t line_of(std::string_view text, std::size_t pos) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// Both numbers start at 1 and columns count code points, not bytes: in "é=" the '=' at byte 2 is
// reported as 1:2. A pos past the end is clamped to it.
std::string line_column(std::string_view text, std::size_t pos) {
  if (pos > text.size()) pos = text.size();
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < pos; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((std::uint8_t(text[i]) & 0xC0) != 0x80) {
      ++column;  // continuation bytes belong to the character already counted
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace kelvara::bundle
