// Test helpers for the bundler: a throw-away source tree, a runner for the command line, and
// decoders for what the bundler encodes (base64, JavaScript string literals).
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/bundle/bundle.hpp"
#include "kelvara/utf8.hpp"

namespace kelvara::bundle::testing {

namespace fs = std::filesystem;

// A folder under the system temp folder, removed when the test ends.
class Tree {
 public:
  Tree() {
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("kelvara-bundle-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~Tree() {
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const fs::path& root() const { return root_; }

  void write(const std::string& rel, std::string_view content) const {
    const fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(content.data(), std::streamsize(content.size()));
  }

  bool exists(const std::string& rel) const { return fs::exists(root_ / rel); }

  std::optional<std::string> read(const std::string& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
  }

 private:
  fs::path root_;
};

// A skeleton with every slot marker, a landmark between neighbouring slots, and one placeholder.
inline constexpr std::string_view kSkeleton =
    "<!doctype html>\n"
    "<html lang=\"ar\" dir=\"rtl\">\n"
    "<head>\n"
    "<!--@slot head-scripts-->\n"
    "<link rel=\"stylesheet\" href=\"{{fontCss}}\">\n"
    "<!--@slot head-styles-->\n"
    "</head>\n"
    "<body>\n"
    "<!--@slot body-start-->\n"
    "<div id=\"app\"></div>\n"
    "<!--@slot body-end-->\n"
    "</body>\n"
    "</html>\n";

inline constexpr std::string_view kConfig = "{\"fontCss\": \"https://fonts.example/css\"}\n";

// Writes the skeleton, the configuration and `manifest`; the module files are the test's own.
inline void write_base(const Tree& tree, std::string_view manifest) {
  tree.write("app/index.html", kSkeleton);
  tree.write("app/config.json", kConfig);
  tree.write("app/modules.txt", manifest);
}

struct Result {
  int code = -1;
  std::string out;
  std::string err;
  std::string document;  // the written file, when there is one
};

// Runs the command line with the standard arguments for `tree`, then `extra`.
inline Result run_bundle(const Tree& tree, const std::vector<std::string>& extra = {},
                         const std::string& out = "dist/index.html") {
  std::vector<std::string> args = {
      "--root",          tree.root().string(), "--skeleton",      "app/index.html", "--modules",
      "app/modules.txt", "--config",           "app/config.json", "--out",          out};
  args.insert(args.end(), extra.begin(), extra.end());
  std::ostringstream o, e;
  Result r;
  r.code = run(args, o, e);
  r.out = o.str();
  r.err = e.str();
  if (auto doc = tree.read(out)) r.document = *doc;
  return r;
}

inline std::string base64_decode(std::string_view s) {
  const auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    if (c == '=') break;
    const int v = value(c);
    if (v < 0) return "<not base64>";
    acc = (acc << 6) | std::uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// The decoded sources of every data: script in `document`, in document order.
inline std::vector<std::string> data_sources(std::string_view document) {
  constexpr std::string_view kPrefix = "src=\"data:text/javascript;base64,";
  std::vector<std::string> sources;
  for (std::size_t at = document.find(kPrefix); at != std::string_view::npos;
       at = document.find(kPrefix, at + 1)) {
    const std::size_t start = at + kPrefix.size();
    sources.push_back(base64_decode(document.substr(start, document.find('"', start) - start)));
  }
  return sources;
}

// Value of a double-quoted JavaScript string literal made only of the escapes \" \\ \/ \n \r \t
// \b \f \uXXXX (BMP) and raw UTF-8. Returns nullopt for anything a literal cannot hold raw.
inline std::optional<std::string> js_literal_value(std::string_view lit) {
  if (lit.size() < 2 || lit.front() != '"' || lit.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < lit.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(lit[i]);
    if (c == '"' || c < 0x20) return std::nullopt;
    if (c == 0xE2 && lit.substr(i + 1, 1) == "\x80" &&
        (lit.substr(i + 2, 1) == "\xA8" || lit.substr(i + 2, 1) == "\xA9"))
      return std::nullopt;  // raw U+2028 / U+2029
    if (c != '\\') {
      out += char(c);
      continue;
    }
    const char e = lit[++i];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        const char32_t cp = char32_t(std::stoul(std::string(lit.substr(i + 1, 4)), nullptr, 16));
        i += 4;
        out += encodeUtf8(std::u32string(1, cp));
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace kelvara::bundle::testing
