// The bundler's JSON reader on any bytes: validate_json and read_string_object may only throw the
// bundler's Error, and their verdicts must match a small JSON reader written here from RFC 8259.
// An object they read must survive serialize_string_object and reading back, and any well-formed
// text must survive js_string_literal and reading back.
#include "kelvara/bundle/json.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "kelvara/bundle/error.hpp"
#include "support.hpp"

using namespace kelvara::fuzz;
using kelvara::bundle::Error;
using kelvara::bundle::StringObject;

namespace {

const std::string kName = "fuzz.json";

// Nesting the bundler refuses on purpose (past 512); below 500 the verdicts must agree.
constexpr int kCompared = 500;
constexpr int kDeepest = 600;

// RFC 8259 JSON, read independently of the bundler's scanner.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  // One value surrounded by optional white space; deepest() is the container nesting it had.
  bool document() {
    if (!value(0)) return false;
    ws();
    return i_ == s_.size();
  }

  // An object whose values are all strings, keys unique after unescaping.
  std::optional<StringObject> stringObject() {
    StringObject out;
    std::set<std::string> keys;
    ws();
    if (!take('{')) return std::nullopt;
    ws();
    if (!take('}')) {
      while (true) {
        ws();
        std::string key, value;
        if (!string(&key) || !keys.insert(key).second) return std::nullopt;
        ws();
        if (!take(':')) return std::nullopt;
        ws();
        if (!string(&value)) return std::nullopt;
        out.emplace_back(std::move(key), std::move(value));
        ws();
        if (take(',')) continue;
        if (!take('}')) return std::nullopt;
        break;
      }
    }
    ws();
    if (i_ != s_.size()) return std::nullopt;
    return out;
  }

  int deepest() const { return deepest_; }

 private:
  bool more() const { return i_ < s_.size(); }
  char at() const { return more() ? s_[i_] : '\0'; }
  bool take(char c) {
    if (at() != c || !more()) return false;
    ++i_;
    return true;
  }
  bool isDigit() const { return more() && at() >= '0' && at() <= '9'; }

  void ws() {
    while (more() && (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r')) ++i_;
  }

  bool hex4(std::uint32_t& v) {
    v = 0;
    for (int k = 0; k < 4; ++k, ++i_) {
      const char c = at();
      int d = -1;
      if (more() && c >= '0' && c <= '9') d = c - '0';
      if (more() && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (more() && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return false;
      v = v * 16 + std::uint32_t(d);
    }
    return true;
  }

  // With `out`, the value is unescaped into it and a lone surrogate escape is refused.
  bool string(std::string* out) {
    if (!take('"')) return false;
    while (true) {
      if (!more()) return false;
      const auto c = static_cast<std::uint8_t>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        if (out) *out += char(c);
        continue;
      }
      if (!more()) return false;
      const char e = s_[i_++];
      const std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
      if (const std::size_t k = simple.find(e); k != std::string_view::npos) {
        if (out) *out += meaning[k];
        continue;
      }
      if (e != 'u') return false;
      std::uint32_t v;
      if (!hex4(v)) return false;
      if (!out) continue;
      if (v >= 0xDC00 && v <= 0xDFFF) return false;
      if (v >= 0xD800 && v <= 0xDBFF) {
        std::uint32_t low;
        if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
        v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
      }
      *out += encodeScalars(std::u32string(1, char32_t(v)));
    }
  }

  bool number() {
    take('-');
    if (take('0')) {
      // a leading zero stands alone
    } else if (isDigit()) {
      while (isDigit()) ++i_;
    } else {
      return false;
    }
    if (take('.')) {
      if (!isDigit()) return false;
      while (isDigit()) ++i_;
    }
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!isDigit()) return false;
      while (isDigit()) ++i_;
    }
    return true;
  }

  // `depth`: the containers around this value.
  bool value(int depth) {
    ws();
    const char c = at();
    if (!more()) return false;
    if (c == '{' || c == '[') {
      deepest_ = std::max(deepest_, depth + 1);
      if (depth + 1 > kDeepest) return false;  // too deep to compare; keeps the stack small
      ++i_;
      const char close = c == '{' ? '}' : ']';
      ws();
      if (take(close)) return true;
      while (true) {
        ws();
        if (c == '{') {
          if (!string(nullptr)) return false;
          ws();
          if (!take(':')) return false;
        }
        if (!value(depth + 1)) return false;
        ws();
        if (take(',')) continue;
        return take(close);
      }
    }
    if (c == '"') return string(nullptr);
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(i_, word.size()) == word) {
        i_ += word.size();
        return true;
      }
    }
    return number();
  }

  std::string_view s_;
  std::size_t i_ = 0;
  int deepest_ = 0;
};

// Runs `f`; true when it returned, false when it threw the bundler's Error naming the input.
template <typename F>
bool accepted(F&& f, const char* what) {
  try {
    f();
    return true;
  } catch (const Error& e) {
    check(std::string_view(e.what()).starts_with(kName + ":"), "Error does not name the input",
          e.what());
    return false;
  } catch (const std::exception& e) {
    fail(what, e.what());
  } catch (...) {
    fail(what);
  }
}

StringObject readBack(const std::string& text, const char* what) {
  StringObject back;
  check(accepted([&] { back = kelvara::bundle::read_string_object(text, kName); }, what), what,
        text);
  return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const bool utf8 = isValidUtf8(in);

  const bool valid = accepted([&] { kelvara::bundle::validate_json(in, kName); },
                              "validate_json threw something other than Error");
  Reader reader(in);
  const bool expected = utf8 && reader.document();
  if (reader.deepest() <= kCompared) check(valid == expected, "validate_json's verdict is wrong");

  StringObject object;
  const bool isObject = accepted([&] { object = kelvara::bundle::read_string_object(in, kName); },
                                 "read_string_object threw something other than Error");
  const std::optional<StringObject> mine = utf8 ? Reader(in).stringObject() : std::nullopt;
  check(isObject == mine.has_value(), "read_string_object's verdict is wrong");
  if (isObject) {
    check(valid, "read_string_object read what validate_json refuses");
    check(object == *mine, "read_string_object read other keys or values");
    const std::string json = kelvara::bundle::serialize_string_object(object);
    check(json.find('<') == std::string::npos, "serialize_string_object left a '<'");
    check(readBack(json, "the serialised object is not read back") == object,
          "the serialised object reads back differently");
  }

  const std::string literal = kelvara::bundle::js_string_literal(in);
  for (std::size_t i = 0; i < literal.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(literal[i]);
    check(b >= 0x20 && b != 0x7F, "js_string_literal left a control character");
    check(literal.compare(i, 3, "\xE2\x80\xA8") != 0 && literal.compare(i, 3, "\xE2\x80\xA9") != 0,
          "js_string_literal left U+2028 or U+2029");
  }
  if (utf8) {
    const StringObject back = readBack("{\"k\":" + literal + "}", "js_string_literal is not JSON");
    check(back.size() == 1 && back[0].second == in, "js_string_literal changed the text");
  }
  return 0;
}
