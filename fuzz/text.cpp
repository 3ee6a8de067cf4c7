// The bundler's text helpers on any bytes, each against a plain reading of its header: base64
// decodes back, attribute escaping leaves no markup character and unescapes back, inline script
// escaping leaves no "</script" or "<!--" and adds only their backslashes, the case-blind search
// and the line and column counts agree with simple loops.
#include "kelvara/bundle/text.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support.hpp"

using namespace kelvara::fuzz;
using namespace kelvara::bundle;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalCi(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::size_t findCi(std::string_view hay, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i <= hay.size() && hay.size() - i >= needle.size(); ++i)
    if (equalCi(hay.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

std::string base64Decode(std::string_view s) {
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  check(s.size() % 4 == 0, "base64 length is not a multiple of 4");
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    std::uint32_t n = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = s[i + k];
      if (c == '=') {
        check(i + 4 == s.size() && k >= 2, "base64 padding inside the text");
        ++pad;
        n <<= 6;
        continue;
      }
      check(pad == 0, "base64 character after padding");
      const std::size_t v = alphabet.find(c);
      check(v != std::string_view::npos, "base64 character outside the alphabet");
      n = (n << 6) | std::uint32_t(v);
    }
    out += char(n >> 16);
    if (pad < 2) out += char(n >> 8);
    if (pad < 1) out += char(n);
  }
  return out;
}

std::string attrUnescape(std::string_view s) {
  static constexpr std::string_view kEntities[][2] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool found = false;
    for (const auto& e : kEntities) {
      if (s.substr(i, e[0].size()) == e[0]) {
        out += e[1];
        i += e[0].size();
        found = true;
        break;
      }
    }
    check(found || s[i] != '&', "a bare '&' in escaped attribute text");
    if (!found) out += s[i++];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  check(base64Decode(base64_encode(in)) == in, "base64 does not decode back");

  const std::string attr = html_attr_escape(in);
  check(attr.find_first_of("<>\"'") == std::string::npos, "attribute escaping left markup");
  check(attrUnescape(attr) == in, "attribute escaping does not unescape back");

  const std::string script = escape_inline_script(in);
  check(findCi(script, "</script", 0) == std::string::npos, "escaped script has </script");
  check(script.find("<!--") == std::string::npos, "escaped script has <!--");
  std::string expected;  // the input with "</script" and "<!--" (any case) escaped, as a model
  for (std::size_t i = 0; i < size; ++i) {
    const bool close = equalCi(in.substr(i, 8), "</script"), open = in.substr(i, 4) == "<!--";
    expected += in[i];
    if (close || open) expected += '\\';
  }
  check(script == expected, "inline script escaping changed more than the two sequences");

  // A needle from the input's first bytes, searched from an offset taken from the input.
  const std::size_t needleSize = size == 0 ? 0 : data[0] % 8;
  const std::string_view needle = in.substr(0, needleSize);
  const std::size_t from = size < 2 ? 0 : data[1] % (size + 2);
  const std::size_t found = find_ascii_ci(in, needle, from);
  check(found == findCi(in, needle, from), "find_ascii_ci disagrees with a plain search");

  const std::size_t pos = size < 3 ? 0 : data[2] % (size + 2);
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < pos && i < size; ++i) {
    if (in[i] == '\n')
      line += 1, column = 1;
    else if ((data[i] & 0xC0) != 0x80)
      ++column;
  }
  check(line_of(in, pos) == line, "line_of miscounted");
  check(line_column(in, pos) == std::to_string(line) + ":" + std::to_string(column),
        "line_column miscounted");
  return 0;
}
