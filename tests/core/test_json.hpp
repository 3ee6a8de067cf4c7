// A small JSON reader for the tests' data and vector files: arrays, objects, strings (with \u
// escapes), numbers and literals. Objects keep their key order.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/arabic.hpp"

namespace kelvara::testing {

struct Json {
  std::string str;
  double num = 0;
  std::vector<Json> items;                              // array elements or object values
  std::vector<std::string> keys;                        // object keys, parallel to items
  const Json& operator[](std::size_t i) const { return items.at(i); }
  bool has(std::string_view k) const {
    for (const std::string& key : keys)
      if (key == k) return true;
    return false;
  }
  const Json& operator[](std::string_view k) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == k) return items[i];
    throw std::runtime_error("JSON: no key " + std::string(k));
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string text) : s_(std::move(text)) {}
  Json document() {
    Json j = value();
    ws();
    if (i_ != s_.size()) fail("trailing text");
    return j;
  }

 private:
  [[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("JSON: ") + what + " at byte " + std::to_string(i_)); }
  void ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  char peek() {
    ws();
    if (i_ >= s_.size()) fail("unexpected end");
    return s_[i_];
  }
  void expect(char c) {
    if (peek() != c) fail("unexpected character");
    ++i_;
  }
  unsigned hex4() {
    if (i_ + 4 > s_.size()) fail("short \\u escape");
    const unsigned v = std::stoul(s_.substr(i_, 4), nullptr, 16);
    i_ += 4;
    return v;
  }
  std::string string() {
    expect('"');
    std::u32string extra;
    std::string out;
    while (true) {
      if (i_ >= s_.size()) fail("unterminated string");
      const char c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = s_.at(i_++);
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          char32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
          }
          out += kelvara::encodeUtf8(std::u32string(1, cp));
          break;
        }
        default: out += e;  // \" \\ \/
      }
    }
  }
  Json value() {
    Json j;
    const char c = peek();
    if (c == '"') {
      j.str = string();
    } else if (c == '[' || c == '{') {
      ++i_;
      const char close = c == '[' ? ']' : '}';
      if (peek() == close) return ++i_, j;
      do {
        if (c == '{') {
          j.keys.push_back(string());
          expect(':');
        }
        j.items.push_back(value());
      } while (peek() == ',' && ++i_);
      expect(close);
    } else {
      const std::size_t start = i_;
      while (i_ < s_.size() && std::string_view("+-.0123456789eEtruefalsn").find(s_[i_]) != std::string_view::npos) ++i_;
      if (i_ == start) fail("unexpected character");
      const std::string word = s_.substr(start, i_ - start);
      if (word != "true" && word != "false" && word != "null") j.num = std::stod(word);
    }
    return j;
  }

  std::string s_;
  std::size_t i_ = 0;
};

}  // namespace kelvara::testing
