// What each kind of module becomes in the document: element shapes, inline escaping, data
// modules, the service configuration, files named on the command line, and missing files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "kelvara/bundle/text.hpp"
#include "kelvara/inflate.hpp"

namespace kelvara::bundle::testing {
namespace {

// One module of each shape, compared byte for byte: separators, BOM removal, ids, the splash's
// style-markup-script order, base64 padding, and KLVR_CONFIG at the top of main.
TEST(Content, DocumentIsAssembledExactly) {
  Tree tree;
  write_base(tree,
             "early-theme     script  id=tallo-space-target  src/theme.js\n"
             "style-main      style   src/a.css src/b.css\n"
             "splash          script  style=src/splash.css  markup=src/splash.html  src/splash.js\n"
             "data-quran      data    id=q  var=KLVR_QURAN  src/q.json\n"
             "core            jsdata  @core\n"
             "main            script  src/m1.js src/m2.js\n"
             "klvr-v200-data  jsdata  src/v200.js\n");
  tree.write("src/theme.js", "T();\n");
  tree.write("src/a.css", "a{}\n");
  tree.write("src/b.css",
             "\xEF\xBB\xBF"
             "b{}");
  tree.write("src/splash.css", ".s{}\n");
  tree.write("src/splash.html", "<div id=\"klvr-splash\"></div>");
  tree.write("src/splash.js", "S();\n");
  tree.write("src/q.json", "[1]");
  tree.write("build/core.js", "C();");
  tree.write("src/m1.js", "one();\n");
  tree.write("src/m2.js",
             "\xEF\xBB\xBF"
             "two();");
  tree.write("src/v200.js", "V();\n");

  const Result r = run_bundle(tree, {"--file", "core=build/core.js"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.document,
      "<!doctype html>\n"
      "<html lang=\"ar\" dir=\"rtl\">\n"
      "<head>\n"
      "<!-- module: early-theme -->\n"
      "<script id=\"tallo-space-target\">\n"
      "T();\n"
      "</script>\n"
      "<link rel=\"stylesheet\" href=\"https://fonts.example/css\">\n"
      "<!-- module: style-main -->\n"
      "<style>\n"
      "a{}\n"
      "\n"
      "b{}\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<!-- module: splash -->\n"
      "<style>\n"
      ".s{}\n"
      "</style>\n"
      "<div id=\"klvr-splash\"></div>\n"
      "<script>\n"
      "S();\n"
      "</script>\n"
      "<div id=\"app\"></div>\n"
      "<!-- module: data-quran -->\n"
      "<script type=\"application/json\" id=\"q\">[1]</script>\n"
      "<script>\n"
      "(function () {\n"
      "  function reader(id) {\n"
      "    var el = document.getElementById(id);\n"
      "    return function () {\n"
      "      var text = el.textContent;\n"
      "      el.textContent = '';\n"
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
      "  }\n"
      "  lazy(window, \"KLVR_QURAN\", reader(\"q\"));\n"
      "})();\n"
      "</script>\n"
      "<!-- module: core -->\n"
      "<script src=\"data:text/javascript;base64,QygpOw==\"></script>\n"
      "<!-- module: main -->\n"
      "<script>\n"
      "var KLVR_CONFIG = Object.freeze({\"fontCss\":\"https://fonts.example/css\"});\n"
      "one();\n"
      "\n"
      "two();\n"
      "</script>\n"
      "<!-- module: klvr-v200-data -->\n"
      "<script src=\"data:text/javascript;base64,VigpOwo=\"></script>\n"
      "</body>\n"
      "</html>\n");
}

// Text of the only inline <script> element of `document`.
std::string inline_script(const std::string& document) {
  const std::size_t open = document.find("<script>\n");
  const std::size_t close = document.rfind("</script>");
  if (open == std::string::npos || close == std::string::npos) return "<no script>";
  return document.substr(open + 9, close - open - 9);
}

struct ScriptCase {
  const char* what;
  const char* source;
  const char* inlined;
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.what; }

class ScriptEscaping : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptEscaping, CannotEndTheElementEarly) {
  Tree tree;
  write_base(tree, "sw-register script a.js\n");
  tree.write("a.js", GetParam().source);
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(inline_script(r.document), GetParam().inlined);
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, ScriptEscaping,
    ::testing::Values(
        ScriptCase{"end_tag", "s='</script>';", "s='<\\/script>';\n"},
        ScriptCase{"end_tag_any_case", "s='</ScRiPt >'+'</SCRIPT';",
                   "s='<\\/ScRiPt >'+'<\\/SCRIPT';\n"},
        ScriptCase{"comment_open", "s='<!-- x -->';", "s='<\\!-- x -->';\n"},
        ScriptCase{"one_after_another", "'<!--</script<!--'", "'<\\!--<\\/script<\\!--'\n"},
        ScriptCase{"near_misses_unchanged", "a<b; '</scrip'; '<!-'; '</style>'; '< /script>'",
                   "a<b; '</scrip'; '<!-'; '</style>'; '< /script>'\n"},
        ScriptCase{"arabic_unchanged", "t='بِسْمِ اللَّهِ';\n", "t='بِسْمِ اللَّهِ';\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// Markup and base64 scripts are not script text: they keep what inline scripts would escape.
TEST(Content, MarkupAndDataScriptsAreNotEscaped) {
  Tree tree;
  write_base(tree,
             "splash script markup=m.html s.js\n"
             "core jsdata c.js\n");
  tree.write("m.html", "<!-- splash --><div></div>\n");
  tree.write("s.js", "1");
  tree.write("c.js", "var s = '</script><!--';\n");
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.document.find("<!-- splash --><div></div>\n<script>"), std::string::npos);
  EXPECT_EQ(data_sources(r.document), std::vector<std::string>{"var s = '</script><!--';\n"});
}

struct StyleCase {
  const char* what;
  const char* manifest;
  const char* message;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.what; }

class StyleRefused : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleRefused, NamesTheFile) {
  Tree tree;
  write_base(tree, GetParam().manifest);
  tree.write("ok.css", "a{}");
  tree.write("bad.css", "a{}\nb{content:'</STYLE>'}");
  tree.write("s.js", "1");
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, std::string("bundle: ") + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, StyleRefused,
    ::testing::Values(
        StyleCase{"style_module", "style-main style ok.css bad.css\n",
                  "module style-main: bad.css:2:12: contains </style, which would end the style "
                  "element early"},
        StyleCase{"splash_style", "splash script style=bad.css s.js\n",
                  "module splash: bad.css:2:12: contains </style, which would end the style "
                  "element early"}),
    [](const auto& info) { return std::string(info.param.what); });

// A data module's script gives back, through JSON.parse, exactly the text of its file.
TEST(Content, DataModuleRoundTrip) {
  const std::string json =
      "{\n"
      "\t\"quote\": \"he said \\\"peace\\\"\",\n"
      "\t\"backslash\": \"C:\\\\dir\\\\\",\n"
      "\t\"separators\": \"a\xE2\x80\xA8"
      "b\xE2\x80\xA9"
      "c\\u2028\",\n"
      "\t\"tag\": \"</script><!-- -->\",\n"
      "\t\"arabic\": \"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ\",\n"
      "\t\"values\": [0, -1.5e-3, true, false, null, {}]\r\n"
      "}\n";
  Tree tree;
  write_base(tree, "data-quran data var=KLVR_QURAN q.json\n");
  tree.write("q.json", "\xEF\xBB\xBF" + json);
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;

  // The JSON stands in its own element, every "<" written \u003c so the text cannot end the
  // element; turned back, it is the file's text (without its BOM).
  const std::string open = "<script type=\"application/json\" id=\"klvr-json-data-quran\">";
  const std::size_t from = r.document.find(open);
  ASSERT_NE(from, std::string::npos) << r.document;
  const std::size_t start = from + open.size();
  const std::size_t end = r.document.find("</script>", start);
  std::string text = r.document.substr(start, end - start);
  EXPECT_EQ(text.find('<'), std::string::npos) << text;
  for (std::size_t at; (at = text.find("\\u003c")) != std::string::npos;) text.replace(at, 6, "<");
  EXPECT_EQ(text, json);
  EXPECT_NE(r.document.find("lazy(window, \"KLVR_QURAN\", reader("), std::string::npos);
}

// encoding=deflate stores base64 of raw DEFLATE bytes with the text's byte length, which give
// back the file's text exactly (here inflated with zlib); split=members stores each member of
// the object apart, each its value's text as it stands in the file.
TEST(Content, CompressedAndSplitDataRoundTrip) {
  const std::string json =
      "{\"meta\": [[\"الفاتحة\", 7]],\n"
      "\"surahs\": [[\"</script>\", 1, \"بِسْمِ\"]], \"n\": 0}";
  Tree tree;
  write_base(tree, "data-quran data var=KLVR_QURAN encoding=deflate split=members q.json\n");
  tree.write("q.json", json);
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto stored = [&](const std::string& id) -> std::string {
    const std::string open =
        "<script type=\"text/x-deflate-base64\" id=\"" + id + "\" data-size=\"";
    const std::size_t from = r.document.find(open);
    if (from == std::string::npos) return "<no element " + id + ">";
    const std::size_t size_end = r.document.find("\">", from + open.size());
    const std::size_t size =
        std::stoul(r.document.substr(from + open.size(), size_end - from - open.size()));
    const std::size_t start = size_end + 2;
    const std::string b64 = r.document.substr(start, r.document.find("</script>", start) - start);
    const auto packed = kelvara::decodeBase64(b64);
    if (!packed) return "<bad base64>";
    std::string out(size, '\0');
    uLongf out_len = static_cast<uLongf>(size);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed->data()));
    z.avail_in = static_cast<uInt>(packed->size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out_len);
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || z.total_out != size) return "<bad stream>";
    return out;
  };
  EXPECT_EQ(stored("klvr-json-data-quran-meta"), "[[\"الفاتحة\", 7]]");
  EXPECT_EQ(stored("klvr-json-data-quran-surahs"), "[[\"</script>\", 1, \"بِسْمِ\"]]");
  EXPECT_EQ(stored("klvr-json-data-quran-n"), "0");
  EXPECT_NE(r.document.find("[\"meta\", \"surahs\", \"n\"].forEach"), std::string::npos)
      << r.document;
  EXPECT_NE(r.document.find("KLVR_CORE.inflateText(text, Number(el.dataset.size))"),
            std::string::npos);
}

// --data json stores a data set that its module asks to deflate as JSON text instead, members
// apart as before, with no reader ahead; any other value of --data is refused.
TEST(Content, DataAsJsonOverridesDeflate) {
  const std::string json = "{\"meta\": [[\"الفاتحة\", 7]], \"surahs\": [[\"</script>\"]]}";
  Tree tree;
  write_base(tree, "data-quran data var=KLVR_QURAN encoding=deflate split=members q.json\n");
  tree.write("q.json", json);
  const Result r = run_bundle(tree, {"--data", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.document.find("<script type=\"application/json\" id=\"klvr-json-data-quran-meta\">"
                            "[[\"الفاتحة\", 7]]</script>"),
            std::string::npos)
      << r.document;
  EXPECT_NE(r.document.find("<script type=\"application/json\" id=\"klvr-json-data-quran-surahs\">"
                            "[[\"\\u003c/script>\"]]</script>"),
            std::string::npos);
  EXPECT_EQ(r.document.find("x-deflate-base64"), std::string::npos);
  EXPECT_EQ(r.document.find("KLVR_WARM"), std::string::npos);
  const Result bad = run_bundle(tree, {"--data", "brotli"});
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.err.find("--data brotli: expected json"), std::string::npos) << bad.err;
}

struct AsciiCase {
  const char* what;
  TextLanguage language;
  const char* text;
  const char* carried;
};

void PrintTo(const AsciiCase& c, std::ostream* os) { *os << c.what; }

class AsciiText : public ::testing::TestWithParam<AsciiCase> {};

// Each language's own escape of the same character; an escaping backslash already written keeps
// meaning one escape, and characters past U+FFFF become a surrogate pair in script.
TEST_P(AsciiText, EscapesInTheTextsOwnLanguage) {
  EXPECT_EQ(ascii_escape(GetParam().text, GetParam().language), GetParam().carried);
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, AsciiText,
    ::testing::Values(
        AsciiCase{"script", TextLanguage::Script, "t='سلام';", "t='\\u0633\\u0644\\u0627\\u0645';"},
        AsciiCase{"script_astral", TextLanguage::Script, "/🕌/u", "/\\uD83D\\uDD4C/u"},
        AsciiCase{"script_after_backslash", TextLanguage::Script, "'\\ـ' + '\\\\ـ'",
                  "'\\u0640' + '\\\\\\u0640'"},
        AsciiCase{"script_ascii_unchanged", TextLanguage::Script, "a<b && '\\n'", "a<b && '\\n'"},
        AsciiCase{"style", TextLanguage::Style, "a::after{content:\"…\"}",
                  "a::after{content:\"\\2026 \"}"},
        AsciiCase{"style_astral", TextLanguage::Style, "b{content:'🕌a'}",
                  "b{content:'\\1F54C a'}"},
        AsciiCase{"markup", TextLanguage::Markup, "<p title=\"كلفارا\">é</p>",
                  "<p title=\"&#x643;&#x644;&#x641;&#x627;&#x631;&#x627;\">&#xE9;</p>"},
        AsciiCase{"markup_ascii_script_kept", TextLanguage::Markup, "<script>x='<'</script>ا",
                  "<script>x='<'</script>&#x627;"}),
    [](const auto& info) { return std::string(info.param.what); });

// --text ascii: the whole document is ASCII, the data set's JSON text too; markup whose <script>
// element holds such a character cannot be carried and is refused with its file named.
TEST(Content, AsciiTextDocument) {
  const std::string json = "{\"a\": \"الفاتحة\"}";
  Tree tree;
  write_base(tree,
             "style-main style a.css\n"
             "splash script markup=m.html s.js\n"
             "data-adhkar data var=KLVR_ADHKAR a.json\n"
             "main script m.js\n");
  tree.write("a.css", "i::before{content:'ا'}");
  tree.write("m.html", "<p>سبحان</p>\n");
  tree.write("s.js", "S('ب');");
  tree.write("a.json", json);
  tree.write("m.js", "M('ت');");
  const Result r = run_bundle(tree, {"--text", "ascii"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const unsigned char c : r.document) ASSERT_LT(c, 0x80) << r.document;
  for (const char* part :
       {"i::before{content:'\\627 '}", "<p>&#x633;&#x628;&#x62D;&#x627;&#x646;</p>",
        "S('\\u0628');", "M('\\u062A');",
        "{\"a\": \"\\u0627\\u0644\\u0641\\u0627\\u062A\\u062D\\u0629\"}"}) {
    EXPECT_NE(r.document.find(part), std::string::npos) << part << "\n" << r.document;
  }
  tree.write("m.html", "<p></p><script>x='ا'</script>\n");
  const Result bad = run_bundle(tree, {"--text", "ascii"});
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(
      bad.err.find("m.html: 1:19: a character outside ASCII inside a <script> or <style> element"),
      std::string::npos)
      << bad.err;
  EXPECT_NE(run_bundle(tree, {"--text", "latin1"}).err.find("--text latin1: expected ascii"),
            std::string::npos);
}

// fonts= turns a style module's @font-face rules into a script that registers each face from its
// bytes with its descriptors, before the style element, which keeps the file's other rules.
TEST(Content, FontFacesAreRegisteredByAScriptBeforeTheStyle) {
  Tree tree;
  write_base(tree, "style-main style fonts=f.css a.css\n");
  tree.write("f.css",
             "/* fonts */\n@font-face {\n  font-family: 'Kelvara X';\n  font-weight: 700;\n"
             "  font-display: swap;\n  src: url(data:font/woff2;base64,d09GMg==) format('woff2');\n"
             "  unicode-range: U+0600-06FF;\n}\n.after{}\n");
  tree.write("a.css", "a{}");
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::size_t script = r.document.find("document.fonts.add(new FontFace(f[0], bytes, f[1]))");
  const std::size_t face = r.document.find(
      "[\"Kelvara X\", { weight: \"700\", display: \"swap\", unicodeRange: \"U+0600-06FF\" }, "
      "\"d09GMg==\"]");
  const std::size_t style = r.document.find("<style>\n/* fonts */\n\n.after{}\na{}\n</style>");
  EXPECT_NE(face, std::string::npos) << r.document;
  EXPECT_NE(style, std::string::npos) << r.document;
  EXPECT_LT(script, style);
  EXPECT_EQ(r.document.find("@font-face"), std::string::npos);

  tree.write("f.css", "@font-face { font-family: X; src: url(x.woff2); }");
  const Result bad = run_bundle(tree);
  EXPECT_NE(bad.code, 0);
  EXPECT_NE(bad.err.find("needs a font-family and a src of one woff2 data: URL"), std::string::npos)
      << bad.err;
}

// A JSON table inside a script module: NAME=file becomes one `var NAME = JSON.parse(...)` line,
// in its place among the module's files, and its JSON is checked like a data module's.
TEST(Content, JsonTableInsideScript) {
  Tree tree;
  write_base(tree, "main script a.js REV_ORDER=r.json b.js\n");
  tree.write("a.js", "first();");
  tree.write("r.json", "{\"1\": 5, \"q\": \"</script>\"}");
  tree.write("b.js", "last();");
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::size_t first = r.document.find("first();");
  const std::size_t table = r.document.find(
      "var REV_ORDER = JSON.parse(\"{\\\"1\\\": 5, \\\"q\\\": \\\"<\\/script>\\\"}\");");
  const std::size_t last = r.document.find("last();");
  ASSERT_NE(table, std::string::npos) << r.document;
  EXPECT_LT(first, table);
  EXPECT_LT(table, last);

  tree.write("r.json", "{\"1\": }");
  const Result bad = run_bundle(tree);
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("module main: r.json:1:7: invalid JSON"), std::string::npos) << bad.err;

  write_base(tree, "early-theme style T=r.json\n");
  EXPECT_NE(run_bundle(tree).err.find("only for script modules"), std::string::npos);
}

struct JsonCase {
  const char* what;
  std::string json;
  const char* message;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.what; }

class DataRefused : public ::testing::TestWithParam<JsonCase> {};

TEST_P(DataRefused, NamesTheFileAndPosition) {
  Tree tree;
  write_base(tree, "data-adhkar data var=KLVR_ADHKAR data/adhkar.json\n");
  tree.write("data/adhkar.json", GetParam().json);
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, std::string("bundle: module data-adhkar: data/adhkar.json:") +
                       GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, DataRefused,
    ::testing::Values(
        JsonCase{"empty", "", "1:1: invalid JSON: expected a value, found the end of the file"},
        JsonCase{"trailing_comma", "[1,\n 2,\n]", "3:1: invalid JSON: expected a value"},
        JsonCase{"object_trailing_comma", "{\"a\":1,}", "1:8: invalid JSON: expected a string key"},
        JsonCase{"missing_colon", "{\"a\" 1}", "1:6: invalid JSON: expected ':'"},
        JsonCase{"missing_comma", "[1 2]", "1:4: invalid JSON: expected ',' or ']'"},
        JsonCase{"single_quotes", "['a']", "1:2: invalid JSON: expected a value"},
        JsonCase{"leading_zero", "[01]", "1:2: invalid JSON: leading zero in a number"},
        JsonCase{"bare_point", "[1.]", "1:4: invalid JSON: expected a digit after '.'"},
        JsonCase{"empty_exponent", "[1e]", "1:4: invalid JSON: expected a digit in the exponent"},
        JsonCase{"lone_minus", "-", "1:2: invalid JSON: expected a digit"},
        JsonCase{"nan", "NaN", "1:1: invalid JSON: expected a value"},
        JsonCase{"bad_literal", "[tru]", "1:2: invalid JSON: expected a value"},
        JsonCase{"unterminated_string", "[\"abc", "1:2: invalid JSON: unterminated string"},
        JsonCase{"raw_newline_in_string", "[\"a\nb\"]",
                 "1:4: invalid JSON: control character in a string (write it as an escape)"},
        JsonCase{"bad_escape", "[\"\\x41\"]", "1:3: invalid JSON: invalid escape in a string"},
        JsonCase{"bad_unicode_escape", "[\"\\u12G4\"]",
                 "1:3: invalid JSON: \\u must be followed by four hex digits"},
        JsonCase{"two_values", "{} {}", "1:4: invalid JSON: unexpected text after the value"},
        JsonCase{"comment", "// note\n{}", "1:1: invalid JSON: expected a value"},
        JsonCase{"column_counts_characters", "[\"é\", x]", "1:7: invalid JSON: expected a value"},
        JsonCase{"invalid_utf8", "[\"\xC3\x28\"]", "1:3: not valid UTF-8"},
        JsonCase{"overlong_utf8", "[\"\xE0\x80\xAF\"]", "1:3: not valid UTF-8"},
        JsonCase{"surrogate_in_utf8", "[\"\xED\xA0\x80\"]", "1:3: not valid UTF-8"},
        JsonCase{"too_deep", std::string(600, '[') + std::string(600, ']'),
                 "1:514: invalid JSON: nested too deeply"}),
    [](const auto& info) { return std::string(info.param.what); });

// Valid JSON that a strict scanner might wrongly refuse.
TEST(Content, DataAcceptsEveryJsonValue) {
  const std::vector<std::string> valid = {
      "0",
      "-0",
      "1.5E+3",
      "\"\"",
      "true",
      "null",
      " \r\n\t[] ",
      "{}",
      "[\"\\/\\b\\f\\n\\r\\t\\\"\\\\\\u00e9\\uD83D\\uDE00\"]",
      "[\"\\ud800\"]",  // a lone surrogate escape is valid JSON (JSON.parse accepts it)
      "{\"a\":{\"b\":[1,{\"c\":null}]}}",
      std::string(500, '[') + std::string(500, ']')};
  for (const std::string& json : valid) {
    SCOPED_TRACE(json.substr(0, 40));
    Tree tree;
    write_base(tree, "data-qcf data var=KLVR_QCF q.json\n");
    tree.write("q.json", json);
    const Result r = run_bundle(tree);
    EXPECT_EQ(r.code, 0) << r.err;
  }
}

// Configuration values reach the skeleton escaped for an attribute, and main's first line as
// JSON that cannot close the script element.
TEST(Content, ConfigReachesSkeletonAndMain) {
  Tree tree;
  write_base(tree, "main script m.js\nsw-register script s.js\n");
  tree.write("app/config.json",
             "{\"fontCss\": \"https://f.example/css?a=1&b=\\\"2\\\"<'>\\u0041\",\n"
             " \"pushBase\": \"</script><!--\"}");
  tree.write("m.js", "init();\n");
  tree.write("s.js", "reg();\n");
  const Result r = run_bundle(tree);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.document.find("href=\"https://f.example/css?a=1&amp;b=&quot;2&quot;&lt;&#39;&gt;A\""),
            std::string::npos);
  EXPECT_NE(r.document.find("<!-- module: main -->\n<script>\n"
                            "var KLVR_CONFIG = Object.freeze({"
                            "\"fontCss\":\"https://f.example/css?a=1&b=\\\"2\\\"\\u003c'>A\","
                            "\"pushBase\":\"\\u003c/script>\\u003c!--\"});\n"
                            "init();\n</script>"),
            std::string::npos)
      << r.document;
  EXPECT_EQ(r.document.find("KLVR_CONFIG"), r.document.rfind("KLVR_CONFIG")) << "only in main";
}

struct ConfigCase {
  const char* what;
  const char* config;
  const char* message;
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.what; }

class ConfigRefused : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigRefused, NamesTheFile) {
  Tree tree;
  write_base(tree, "main script m.js\n");
  tree.write("m.js", "1");
  tree.write("app/config.json", GetParam().config);
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, std::string("bundle: app/config.json:") + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, ConfigRefused,
    ::testing::Values(ConfigCase{"array", "[]",
                                 "1:1: invalid JSON: expected an object of string values"},
                      ConfigCase{"number_value", "{\"fontCss\": 1}",
                                 "1:13: invalid JSON: the value of \"fontCss\" must be a string"},
                      ConfigCase{"nested_object", "{\"a\": {\"b\": \"c\"}}",
                                 "1:7: invalid JSON: the value of \"a\" must be a string"},
                      ConfigCase{"repeated_key", "{\"a\": \"x\",\n \"a\": \"y\"}",
                                 "2:2: invalid JSON: key \"a\" appears twice"},
                      ConfigCase{"trailing_text", "{\"a\": \"x\"} x",
                                 "1:12: invalid JSON: unexpected text after the value"},
                      ConfigCase{"unpaired_surrogate", "{\"a\": \"\\ud800\"}",
                                 "1:8: invalid JSON: unpaired surrogate escape"}),
    [](const auto& info) { return std::string(info.param.what); });

// @name files: given on the command line, relative to the root or absolute, usable as a module
// file and as the file of an option.
TEST(Content, NamedFilesResolve) {
  Tree tree, elsewhere;
  write_base(tree,
             "splash script markup=@splash s.js\n"
             "core jsdata @core\n"
             "main script m.js @extra\n");
  tree.write("s.js", "1");
  tree.write("m.js", "m();");
  tree.write("gen/splash.html", "<p>generated</p>\n");
  tree.write("gen/extra.js", "extra();");
  elsewhere.write("kelvara-core.js", "Module();");
  const Result r =
      run_bundle(tree, {"--file", "core=" + (elsewhere.root() / "kelvara-core.js").string(),
                        "--file", "splash=gen/splash.html", "--file", "extra=gen/extra.js"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(data_sources(r.document), std::vector<std::string>{"Module();"});
  EXPECT_NE(r.document.find("<p>generated</p>\n<script>"), std::string::npos);
  EXPECT_NE(r.document.find("m();\nextra();\n</script>"), std::string::npos);
}

struct MissingCase {
  const char* what;
  const char* manifest;
  std::vector<std::string> extra;
  const char* message;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.what; }

class MissingFile : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingFile, NamesModuleAndFile) {
  Tree tree;
  write_base(tree, GetParam().manifest);
  tree.write("src/ok.js", "1");
  tree.write("src/ok.css", "a{}");
  tree.write("src/latin1.js", "s='caf\xE9';");
  const Result r = run_bundle(tree, GetParam().extra);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, std::string("bundle: ") + GetParam().message + "\n");
  EXPECT_FALSE(tree.exists("dist/index.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, MissingFile,
    ::testing::Values(
        MissingCase{"script_file",
                    "main script src/ok.js src/util.js\n",
                    {},
                    "module main: src/util.js: file not found"},
        MissingCase{"style_file",
                    "style-layer style src/layer.css\n",
                    {},
                    "module style-layer: src/layer.css: file not found"},
        MissingCase{"style_option",
                    "splash script style=src/splash.css src/ok.js\n",
                    {},
                    "module splash: src/splash.css: file not found"},
        MissingCase{"markup_option",
                    "splash script markup=src/splash.html src/ok.js\n",
                    {},
                    "module splash: src/splash.html: file not found"},
        MissingCase{"data_file",
                    "data-quran data var=Q data/quran.json\n",
                    {},
                    "module data-quran: data/quran.json: file not found"},
        MissingCase{"folder", "main script src\n", {}, "module main: src: is a folder, not a file"},
        MissingCase{"unknown_at_name",
                    "core jsdata @core\n",
                    {},
                    "module core: unknown file @core (give it with --file core=PATH)"},
        MissingCase{"at_name_missing",
                    "core jsdata @core\n",
                    {"--file", "core=build/wasm/core.js"},
                    "module core: @core (build/wasm/core.js): file not found"},
        MissingCase{"not_utf8",
                    "main script src/ok.js src/latin1.js\n",
                    {},
                    "module main: src/latin1.js:1:7: not valid UTF-8"},
        MissingCase{"skeleton",
                    "main script src/ok.js\n",
                    {"--skeleton", "app/nope.html"},
                    "app/nope.html: file not found"},
        MissingCase{"config",
                    "main script src/ok.js\n",
                    {"--config", "app/nope.json"},
                    "app/nope.json: file not found"},
        MissingCase{
            "module_list", "", {"--modules", "app/nope.txt"}, "app/nope.txt: file not found"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Content, FileThatCannotBeExaminedIsNamed) {
  Tree tree;
  write_base(tree, "main script src/loop.js\n");
  fs::create_directories(tree.root() / "src");
  fs::create_symlink("loop.js", tree.root() / "src/loop.js");  // points at itself
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.starts_with("bundle: module main: src/loop.js: cannot be read (")) << r.err;
}

// Files that exist but whose bytes cannot be had, for any user (root included): the build fails
// naming the module and the file, and writes nothing.
struct UnreadableCase {
  const char* what;
  void (*make)(const fs::path& at);
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.what; }

class UnreadableFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFile, NamesModuleAndFile) {
  Tree tree;
  write_base(tree, "main script src/ok.js src/secret.js\n");
  tree.write("src/ok.js", "1");
  GetParam().make(tree.root() / "src/secret.js");
  const Result r = run_bundle(tree);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "bundle: module main: src/secret.js: cannot be read\n");
  EXPECT_FALSE(tree.exists("dist/index.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Bundle, UnreadableFile,
    ::testing::Values(
        // Opening succeeds; reading fails (EIO: page 0 of the test process is never mapped).
        UnreadableCase{"read_fails",
                       [](const fs::path& at) { fs::create_symlink("/proc/self/mem", at); }},
        // Opening fails (ENXIO): a socket cannot be opened as a file.
        UnreadableCase{"open_fails",
                       [](const fs::path& at) {
                         sockaddr_un address{};
                         address.sun_family = AF_UNIX;
                         ASSERT_LT(at.native().size(), sizeof address.sun_path) << at;
                         at.native().copy(address.sun_path, at.native().size());
                         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                         ASSERT_GE(fd, 0);
                         const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                                                  sizeof address);
                         ::close(fd);  // the socket file stays
                         ASSERT_EQ(bound, 0) << at;
                       }}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kelvara::bundle::testing
