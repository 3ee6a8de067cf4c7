// Assembles the single self-contained document from the skeleton, the module list, the module
// files and the service configuration; writes it atomically; and the command-line front end.
#include "kelvara/bundle/bundle.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "kelvara/bundle/error.hpp"
#include "kelvara/bundle/json.hpp"
#include "kelvara/bundle/manifest.hpp"
#include "kelvara/bundle/text.hpp"
#include "kelvara/inflate.hpp"
#include "kelvara/utf8.hpp"

namespace kelvara::bundle {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kSlotOpen = "<!--@slot";
constexpr std::string_view kCommentClose = "-->";

// What every input is read against: where relative paths start, the files given by name, and
// the build machine's paths that must never reach the document.
struct Context {
  fs::path root;
  std::map<std::string, fs::path, std::less<>> named;
  std::vector<std::string> machine_paths;
  bool ascii = false;  // --text ascii

  // `text` as the document carries it: as it is, or with --text ascii every character outside
  // ASCII escaped in the text's own language.
  std::string carried(std::string text, TextLanguage language, const std::string& shown) const {
    if (!ascii) return text;
    try {
      return ascii_escape(text, language);
    } catch (const std::invalid_argument& e) {
      throw Error(shown + ": " + e.what());
    }
  }

  fs::path resolve(const fs::path& p) const { return p.is_absolute() ? p : root / p; }

  // A path as it appears in messages: relative to the root when it lies inside it.
  std::string shown(const fs::path& given) const {
    if (!given.is_absolute()) return given.generic_string();
    const fs::path rel = given.lexically_normal().lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    return given.generic_string();
  }
};

// An input file: the bytes without a leading BOM, checked to be UTF-8 and, when its text reaches
// the document, free of machine paths.
std::string read_input(const Context& ctx, const fs::path& full, const std::string& shown,
                       bool reaches_document = true) {
  std::error_code ec;
  const fs::file_status st = fs::status(full, ec);
  if (st.type() == fs::file_type::not_found) throw Error(shown + ": file not found");
  if (ec) throw Error(shown + ": cannot be read (" + ec.message() + ")");
  if (fs::is_directory(st)) throw Error(shown + ": is a folder, not a file");
  std::ifstream in(full, std::ios::binary);
  if (!in) throw Error(shown + ": cannot be read");
  // istream::read marks a failed read as badbit; copying rdbuf() into a string stream would make
  // a read error look like the end of the file.
  std::string text;
  std::array<char, 1 << 16> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw Error(shown + ": cannot be read");
  if (text.starts_with(kBom)) text.erase(0, kBom.size());
  if (const std::size_t bad = findIllFormedUtf8(text); bad != std::string::npos) {
    throw Error(shown + ":" + line_column(text, bad) + ": not valid UTF-8");
  }
  for (const std::string& machine : ctx.machine_paths) {
    if (!reaches_document) break;
    if (const std::size_t at = text.find(machine); at != std::string::npos) {
      throw Error(shown + ":" + line_column(text, at) +
                  ": contains the build folder's absolute path, which must not reach the document");
    }
  }
  return text;
}

struct Loaded {
  std::string text;
  std::string shown;
};

Loaded load_ref(const Context& ctx, const Module& m, const FileRef& ref) {
  const std::string in = "module " + m.name + ": ";
  if (!ref.is_named()) {
    try {
      return {read_input(ctx, ctx.resolve(ref.token), ref.token), ref.token};
    } catch (const Error& e) {
      throw Error(in + e.what());
    }
  }
  const auto it = ctx.named.find(ref.name());
  if (it == ctx.named.end()) {
    throw Error(in + "unknown file " + ref.token + " (give it with --file " +
                std::string(ref.name()) + "=PATH)");
  }
  const std::string shown = ref.token + " (" + ctx.shown(it->second) + ")";
  try {
    return {read_input(ctx, ctx.resolve(it->second), shown), shown};
  } catch (const Error& e) {
    throw Error(in + e.what());
  }
}

void ensure_newline(std::string& s) {
  if (!s.empty() && s.back() != '\n') s += '\n';
}

std::string id_attribute(const Module& m) {
  return m.id.empty() ? std::string() : " id=\"" + html_attr_escape(m.id) + "\"";
}

// Style text may stand inside <style> as it is, unless it would close the element early.
void check_style(const Module& m, const Loaded& css) {
  if (const std::size_t at = find_ascii_ci(css.text, "</style"); at != std::string::npos) {
    throw Error("module " + m.name + ": " + css.shown + ":" + line_column(css.text, at) +
                ": contains </style, which would end the style element early");
  }
}

std::string style_element(const std::string& attributes, std::string css) {
  ensure_newline(css);
  return "<style" + attributes + ">\n" + css + "</style>";
}

std::string data_script(const std::string& attributes, std::string_view source) {
  return "<script" + attributes + " src=\"data:text/javascript;base64," + base64_encode(source) +
         "\"></script>";
}

// Raw DEFLATE (RFC 1951) at zlib's best level: the same text always gives the same bytes.
std::string deflate_raw(std::string_view text, const std::string& shown) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw Error(shown + ": zlib could not start");
  }
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw Error(shown + ": zlib could not compress it");
  return out;
}

// One stored text of a data set, in an element the browser does not run: the JSON text itself
// ("<" can only stand inside JSON strings, where \u003c means the same, so the text can never end
// its element), or with encoding=deflate the base64 of its DEFLATE bytes with their length, which
// the core inflates (KLVR_CORE.inflateText) on first use.
std::string data_text_element(const Module& m, const std::string& id, std::string_view json,
                              const std::string& shown) {
  if (m.deflate) {
    return "<script type=\"text/x-deflate-base64\" id=\"" + html_attr_escape(id) +
           "\" data-size=\"" + std::to_string(json.size()) + "\">" +
           base64_encode(deflate_raw(json, shown)) + "</script>\n";
  }
  std::string text;
  text.reserve(json.size());
  for (const char c : json) {
    if (c == '<')
      text += "\\u003c";
    else
      text += c;
  }
  return "<script type=\"application/json\" id=\"" + html_attr_escape(id) + "\">" + text +
         "</script>\n";
}

// A data set: its text in elements the browser does not run, and a small script that defines the
// global as a getter which reads and parses the text on first use, keeps the result and frees the
// element. With split=members each member of the top-level object is stored apart and the global
// is an object whose members are such getters, so reading one member parses only that one.
// (A multi-megabyte base64 data: script costs several times the parse itself to load, and most
// data sets are not needed before the first screen.)
std::string data_element(const Module& m, std::string_view json, const std::string& shown) {
  const std::string id = m.id.empty() ? "klvr-json-" + m.name : m.id;
  std::string out;
  std::string reader =
      "(function () {\n"
      "  function reader(id) {\n"
      "    var el = document.getElementById(id);\n"
      "    return function () {\n"
      "      var text = el.textContent;\n"
      "      el.textContent = '';\n";
  reader += m.deflate
                ? "      if (!KLVR_CORE) throw new Error('the core is needed to read ' + id);\n"
                  "      text = KLVR_CORE.inflateText(text, Number(el.dataset.size));\n"
                : "";
  reader +=
      "      return JSON.parse(text);\n"
      "    };\n"
      "  }\n"
      "  function lazy(target, name, read) {\n"
      "    var value, done = false;\n"
      "    Object.defineProperty(target, name, {\n"
      "      configurable: true, enumerable: true,\n"
      "      get: function () { if (!done) { value = read(); done = true; } return value; },\n"
      "      set: function (v) { value = v; done = true; }\n"
      "    });\n"
      "  }\n";
  if (m.deflate) {
    // KLVR_WARM["VAR.member"]() (or ["VAR"]) reads a stored text ahead of its first use without
    // holding the page: the platform inflates it off the main thread, and only the parse runs on
    // it. The value is the one the getter gives (same bytes, same UTF-8 decoding); a text the
    // getter has read meanwhile, or one that does not inflate to its size, is left to the getter.
    reader +=
        "  function warm(id, target, name) {\n"
        "    return function () {\n"
        "      var el = document.getElementById(id);\n"
        "      var text = el.textContent;\n"
        "      if (!text || typeof DecompressionStream !== 'function') return Promise.resolve();\n"
        "      var bytes;\n"
        "      if (Uint8Array.fromBase64) bytes = Uint8Array.fromBase64(text);\n"
        "      else {\n"
        "        var bin = atob(text);\n"
        "        bytes = new Uint8Array(bin.length);\n"
        "        for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);\n"
        "      }\n"
        "      var stream = new Blob([bytes]).stream().pipeThrough(new "
        "DecompressionStream('deflate-raw'));\n"
        "      return new Response(stream).arrayBuffer().then(function (buf) {\n"
        "        if (!el.textContent || buf.byteLength !== Number(el.dataset.size)) return;\n"
        "        var value = JSON.parse(new TextDecoder('utf-8', { ignoreBOM: true "
        "}).decode(buf));\n"
        "        el.textContent = '';\n"
        "        target()[name] = value;\n"
        "      }, function () {});\n"
        "    };\n"
        "  }\n"
        "  var warmers = window.KLVR_WARM = window.KLVR_WARM || {};\n";
  }
  if (m.split) {
    std::string keys;
    for (const auto& [key, text] : object_members(json, shown)) {
      out += data_text_element(m, id + "-" + key, text, shown);
      keys += (keys.empty() ? "" : ", ") + js_string_literal(key);
    }
    reader += "  lazy(window, " + js_string_literal(m.var) +
              ", function () {\n"
              "    var record = {};\n"
              "    [" +
              keys + "].forEach(function (key) { lazy(record, key, reader(" +
              js_string_literal(id + "-") +
              " + key)); });\n"
              "    return record;\n"
              "  });\n";
    if (m.deflate) {
      reader += "  [" + keys +
                "].forEach(function (key) {\n"
                "    warmers[" +
                js_string_literal(m.var + ".") + " + key] = warm(" + js_string_literal(id + "-") +
                " + key, function () { return window[" + js_string_literal(m.var) +
                "]; }, key);\n"
                "  });\n";
    }
  } else {
    validate_json(json, shown);
    out += data_text_element(m, id, json, shown);
    reader += "  lazy(window, " + js_string_literal(m.var) + ", reader(" + js_string_literal(id) +
              "));\n";
    if (m.deflate) {
      reader += "  warmers[" + js_string_literal(m.var) + "] = warm(" + js_string_literal(id) +
                ", function () { return window; }, " + js_string_literal(m.var) + ");\n";
    }
  }
  return out + "<script>\n" + reader + "})();\n</script>";
}

// The embedded fonts of a style module's fonts= file, registered from their bytes by a script
// that stands before its style element, so that they are ready before the first layout (a
// data: URL in an @font-face rule is decoded only when a layout first asks for the face, and the
// text is laid out again when it arrives). The file holds @font-face rules whose src is one
// url(data:font/woff2;base64,...); every other rule is kept as style text, returned in `rest`.
std::string font_script(const Module& m, const Loaded& css, std::string& rest) {
  const std::string_view text = css.text;
  const std::string where = "module " + m.name + ": " + css.shown + ":";
  std::string faces;
  std::size_t at = 0;
  while (true) {
    const std::size_t rule = text.find("@font-face", at);
    rest.append(
        text.substr(at, rule == std::string_view::npos ? std::string_view::npos : rule - at));
    if (rule == std::string_view::npos) break;
    const std::size_t open = text.find('{', rule);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) {
      throw Error(where + line_column(text, rule) + ": @font-face without a closing brace");
    }
    const std::string_view body = text.substr(open + 1, close - open - 1);
    const auto property = [&](std::string_view name) -> std::string {
      const std::string key = std::string(name) + ":";
      const std::size_t k = body.find(key);
      if (k == std::string_view::npos) return {};
      std::size_t v = k + key.size();
      const std::size_t end = body.find(';', v);
      std::string_view value = body.substr(v, end == std::string_view::npos ? end : end - v);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\n'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\n'))
        value.remove_suffix(1);
      if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
          value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      return std::string(value);
    };
    const std::string prefix = "url(data:font/woff2;base64,";
    const std::size_t src = body.find(prefix);
    const std::size_t src_end = src == std::string_view::npos ? src : body.find(')', src);
    const std::string family = property("font-family");
    if (family.empty() || src_end == std::string_view::npos) {
      throw Error(where + line_column(text, rule) +
                  ": @font-face needs a font-family and a src of one woff2 data: URL");
    }
    const std::string_view data = body.substr(src + prefix.size(), src_end - src - prefix.size());
    if (!decodeBase64(data))
      throw Error(where + line_column(text, rule) + ": the font's base64 is damaged");
    std::string descriptors;
    const std::pair<const char*, const char*> names[] = {{"font-style", "style"},
                                                         {"font-weight", "weight"},
                                                         {"font-display", "display"},
                                                         {"unicode-range", "unicodeRange"}};
    for (const auto& [css_name, js_name] : names) {
      const std::string v = property(css_name);
      if (v.empty()) continue;
      descriptors +=
          (descriptors.empty() ? "" : ", ") + std::string(js_name) + ": " + js_string_literal(v);
    }
    faces += "  [" + js_string_literal(family) + ", { " + descriptors + " }, \"" +
             std::string(data) + "\"],\n";
    at = close + 1;
  }
  if (faces.empty()) throw Error(where + " fonts= names a file without @font-face rules");
  return "<script>\n(function () {\n  var faces = [\n" + faces +
         "  ];\n"
         "  faces.forEach(function (f) {\n"
         "    try {\n"
         "      var bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(f[2])\n"
         "        : Uint8Array.from(atob(f[2]), function (c) { return c.charCodeAt(0); });\n"
         "      document.fonts.add(new FontFace(f[0], bytes, f[1]));\n"
         "    } catch (e) {\n"
         "      console.warn('[fonts] ' + f[0] + ' could not be registered:', e);\n"
         "    }\n"
         "  });\n"
         "})();\n</script>\n";
}

// One module as it stands in the document: its marker comment, then its elements.
std::string render_module(const Context& ctx, const Module& m, const std::string& config_json) {
  std::string block = "<!-- module: " + m.name + " -->\n";
  if (m.style) {
    const Loaded css = load_ref(ctx, m, *m.style);
    check_style(m, css);
    block += style_element("", ctx.carried(css.text, TextLanguage::Style, css.shown)) + "\n";
  }
  if (m.markup) {
    const Loaded markup = load_ref(ctx, m, *m.markup);
    std::string html = ctx.carried(markup.text, TextLanguage::Markup, markup.shown);
    ensure_newline(html);
    block += html;
  }

  std::vector<Loaded> files;
  for (const FileRef& ref : m.files) {
    Loaded f = load_ref(ctx, m, ref);
    if (!ref.table_var.empty()) {
      validate_json(f.text, "module " + m.name + ": " + f.shown);
      f.text = "var " + ref.table_var + " = JSON.parse(" + js_string_literal(f.text) + ");";
    }
    files.push_back(std::move(f));
  }
  const auto joined = [&files](std::string text) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (i > 0) text += '\n';
      text += files[i].text;
    }
    return text;
  };
  const std::string attributes = id_attribute(m);

  switch (m.kind) {
    case Kind::Script: {
      std::string prologue;
      if (m.name == "main") {
        prologue = "var KLVR_CONFIG = Object.freeze(" + config_json + ");\n";
      }
      std::string js = ctx.carried(escape_inline_script(joined(prologue)), TextLanguage::Script,
                                   "module " + m.name);
      ensure_newline(js);
      block += "<script" + attributes + ">\n" + js + "</script>";
      break;
    }
    case Kind::Style: {
      std::string css_text;
      if (m.fonts) {
        const Loaded fonts = load_ref(ctx, m, *m.fonts);
        check_style(m, fonts);
        block += ctx.carried(font_script(m, fonts, css_text), TextLanguage::Script, fonts.shown);
        ensure_newline(css_text);
      }
      for (const Loaded& css : files) check_style(m, css);
      block += style_element(
          attributes, ctx.carried(joined(css_text), TextLanguage::Style, "module " + m.name));
      break;
    }
    case Kind::Data: {
      const Loaded& json = files.front();
      // JSON text holds characters outside ASCII only inside strings, where \uXXXX means the same.
      block += ctx.carried(data_element(m, json.text, "module " + m.name + ": " + json.shown),
                           TextLanguage::Script, "module " + m.name);
      break;
    }
    case Kind::JsData:
      block += data_script(attributes, files.front().text);
      break;
  }
  return block;
}

// The skeleton cut at its slot markers: text[i] comes before slot i, text[kSlotCount] after the
// last. Placeholders in the text are already replaced.
struct Skeleton {
  std::array<std::string, kSlotCount + 1> text;
};

std::string fill_placeholders(std::string_view whole, std::size_t from, std::size_t to,
                              const StringObject& config, const std::string& shown,
                              const std::string& config_shown) {
  std::string out;
  std::size_t i = from;
  while (i < to) {
    const std::size_t open = whole.find("{{", i);
    if (open == std::string_view::npos || open >= to) {
      out.append(whole.substr(i, to - i));
      break;
    }
    out.append(whole.substr(i, open - i));
    const std::string at = shown + ":" + std::to_string(line_of(whole, open)) + ": ";
    std::size_t k = open + 2;
    while (k < to && (std::isalnum(static_cast<unsigned char>(whole[k])) || whole[k] == '_' ||
                      whole[k] == '-' || whole[k] == '.'))
      ++k;
    if (k == open + 2 || whole.substr(k, 2) != "}}" || k + 2 > to) {
      throw Error(at + "malformed placeholder (expected {{key}})");
    }
    const std::string_view key = whole.substr(open + 2, k - open - 2);
    const auto found = std::find_if(config.begin(), config.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    if (found == config.end()) {
      throw Error(at + "unknown placeholder {{" + std::string(key) + "}} (not a key of " +
                  config_shown + ")");
    }
    out += html_attr_escape(found->second);
    i = k + 2;
  }
  return out;
}

Skeleton cut_skeleton(std::string_view whole, const StringObject& config, const std::string& shown,
                      const std::string& config_shown) {
  std::array<std::optional<std::size_t>, kSlotCount> marker_at;  // offset of each slot's marker
  std::array<std::size_t, kSlotCount> marker_end{};
  for (std::size_t i = whole.find(kSlotOpen); i != std::string_view::npos;
       i = whole.find(kSlotOpen, i + 1)) {
    const std::string at = shown + ":" + std::to_string(line_of(whole, i)) + ": ";
    const std::size_t close = whole.find(kCommentClose, i);
    const std::string_view inner =
        close == std::string_view::npos
            ? std::string_view()
            : whole.substr(i + kSlotOpen.size(), close - i - kSlotOpen.size());
    if (inner.size() < 2 || inner[0] != ' ') {
      throw Error(at + "malformed slot marker (expected <!--@slot NAME-->)");
    }
    const std::optional<Slot> slot = slot_from_name(inner.substr(1));
    if (!slot) throw Error(at + "unknown slot " + std::string(inner.substr(1)));
    const auto s = static_cast<std::size_t>(*slot);
    if (marker_at[s]) {
      throw Error(at + "slot marker <!--@slot " + std::string(slot_name(*slot)) +
                  "--> appears more than once (first on line " +
                  std::to_string(line_of(whole, *marker_at[s])) + ")");
    }
    marker_at[s] = i;
    marker_end[s] = close + kCommentClose.size();
  }
  for (std::size_t s = 0; s < kSlotCount; ++s) {
    const std::string marker = "<!--@slot " + std::string(slot_name(static_cast<Slot>(s))) + "-->";
    if (!marker_at[s]) throw Error(shown + ": slot marker " + marker + " is missing");
    if (s > 0 && *marker_at[s] < *marker_at[s - 1]) {
      throw Error(shown + ":" + std::to_string(line_of(whole, *marker_at[s])) + ": slot marker " +
                  marker + " must come after <!--@slot " +
                  std::string(slot_name(static_cast<Slot>(s - 1))) + "-->");
    }
  }
  Skeleton skeleton;
  std::size_t from = 0;
  for (std::size_t s = 0; s <= kSlotCount; ++s) {
    const std::size_t to = s < kSlotCount ? *marker_at[s] : whole.size();
    skeleton.text[s] = fill_placeholders(whole, from, to, config, shown, config_shown);
    if (s < kSlotCount) from = marker_end[s];
  }
  return skeleton;
}

Context make_context(const Options& options) {
  Context ctx;
  std::error_code ec;
  ctx.root = fs::absolute(options.root, ec).lexically_normal();
  if (ec) throw Error(options.root.generic_string() + ": cannot resolve the root folder");
  if (!fs::is_directory(ctx.root, ec)) {
    throw Error(options.root.generic_string() + ": root folder not found");
  }
  // "/work/app/" and "/work/app" name the same folder; compare without the trailing separator.
  std::string root_text = ctx.root.generic_string();
  while (root_text.size() > 1 && root_text.back() == '/') root_text.pop_back();
  ctx.root = root_text;
  // Matched with the separator, so "/tmp/k/" does not flag "/tmp/klvr-x/".
  if (root_text.size() > 1) ctx.machine_paths.push_back(root_text + "/");
  const fs::path real = fs::canonical(ctx.root, ec);
  if (!ec && real.generic_string() != root_text && real.generic_string().size() > 1) {
    ctx.machine_paths.push_back(real.generic_string() + "/");
  }
  ctx.ascii = options.ascii_text;
  for (const auto& [name, path] : options.files) {
    if (!ctx.named.emplace(name, path).second) throw Error("--file " + name + " is given twice");
  }
  return ctx;
}

}  // namespace

std::string build_document(const Options& options) {
  const Context ctx = make_context(options);

  const std::string modules_shown = options.modules.generic_string();
  std::vector<Module> modules = parse_manifest(
      read_input(ctx, ctx.resolve(options.modules), modules_shown, false), modules_shown);
  if (options.data_as_json) {
    for (Module& m : modules) m.deflate = false;
  }

  const std::string config_shown = options.config.generic_string();
  const StringObject config =
      read_string_object(read_input(ctx, ctx.resolve(options.config), config_shown), config_shown);
  const std::string config_json = serialize_string_object(config);

  const std::string skeleton_shown = options.skeleton.generic_string();
  const Skeleton skeleton =
      cut_skeleton(read_input(ctx, ctx.resolve(options.skeleton), skeleton_shown), config,
                   skeleton_shown, config_shown);

  std::array<std::string, kSlotCount> slots;
  for (const Module& m : modules) {
    std::string& slot = slots[static_cast<std::size_t>(m.slot)];
    if (!slot.empty()) slot += '\n';
    slot += render_module(ctx, m, config_json);
  }

  std::string document;
  for (std::size_t s = 0; s < kSlotCount; ++s) {
    document += ctx.carried(skeleton.text[s], TextLanguage::Markup, skeleton_shown) + slots[s];
  }
  document += ctx.carried(skeleton.text[kSlotCount], TextLanguage::Markup, skeleton_shown);
  return document;
}

void write_file_atomically(const fs::path& out, const std::string& bytes,
                           const std::string& shown_as) {
  const std::string shown = shown_as.empty() ? out.generic_string() : shown_as;
  std::error_code ec;
  if (out.has_parent_path()) {
    fs::create_directories(out.parent_path(), ec);
    if (ec) throw Error(shown + ": cannot create its folder (" + ec.message() + ")");
  }
  fs::path temp = out;
  temp += ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file) file.close();
    if (!file) {
      fs::remove(temp, ec);
      throw Error(shown + ": cannot be written");
    }
  }
  fs::rename(temp, out, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw Error(shown + ": cannot be written (" + ec.message() + ")");
  }
}

namespace {

constexpr std::string_view kUsage =
    "usage: bundle --root DIR --skeleton FILE --modules FILE --config FILE\n"
    "              [--file NAME=PATH]... [--data json] [--text ascii] --out FILE\n"
    "Assembles the single-file document. Relative paths are taken from --root (default: the\n"
    "current folder); a module file written @NAME in the module list is the PATH of --file NAME.\n"
    "--data json stores every data set as JSON text, whatever encoding its module gives.\n"
    "--text ascii writes every character outside ASCII as an escape (the same text, read "
    "faster).\n";

Options parse_args(const std::vector<std::string>& args, bool& help) {
  Options options;
  bool have_skeleton = false, have_modules = false, have_config = false, have_out = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return options;
    }
    const bool takes_value = arg == "--root" || arg == "--skeleton" || arg == "--modules" ||
                             arg == "--config" || arg == "--file" || arg == "--out" ||
                             arg == "--data" || arg == "--text";
    if (!takes_value) throw Error("unknown argument " + arg + " (see --help)");
    if (i + 1 >= args.size() || args[i + 1].empty())
      throw Error("option " + arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--root") {
      options.root = value;
    } else if (arg == "--skeleton") {
      options.skeleton = value, have_skeleton = true;
    } else if (arg == "--modules") {
      options.modules = value, have_modules = true;
    } else if (arg == "--config") {
      options.config = value, have_config = true;
    } else if (arg == "--out") {
      options.out = value, have_out = true;
    } else if (arg == "--data") {
      if (value != "json") throw Error("--data " + value + ": expected json");
      options.data_as_json = true;
    } else if (arg == "--text") {
      if (value != "ascii") throw Error("--text " + value + ": expected ascii");
      options.ascii_text = true;
    } else {  // --file
      const std::size_t eq = value.find('=');
      if (eq == 0 || eq == std::string::npos || eq + 1 == value.size()) {
        throw Error("--file " + value + ": expected NAME=PATH");
      }
      options.files.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    }
  }
  if (!have_skeleton) throw Error("missing --skeleton (see --help)");
  if (!have_modules) throw Error("missing --modules (see --help)");
  if (!have_config) throw Error("missing --config (see --help)");
  if (!have_out) throw Error("missing --out (see --help)");
  return options;
}

// Messages are printed as one line.
std::string one_line(std::string message) {
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return message;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    bool help = false;
    const Options options = parse_args(args, help);
    if (help) {
      out << kUsage;
      return 0;
    }
    const std::string document = build_document(options);
    const fs::path target = options.out.is_absolute() ? options.out : options.root / options.out;
    write_file_atomically(target, document, options.out.generic_string());
    return 0;
  } catch (const std::exception& e) {
    err << "bundle: " << one_line(e.what()) << '\n';
    return 1;
  }
}

}  // namespace kelvara::bundle
