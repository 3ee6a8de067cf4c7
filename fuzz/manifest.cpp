// The bundler's module-list parser on any bytes: it may only throw the bundler's Error, naming the
// list and a line; a list it accepts must keep the fixed order and slots of the module table and
// the rules of each kind.
#include "kelvara/bundle/manifest.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/bundle/error.hpp"
#include "support.hpp"

using namespace kelvara::fuzz;
using namespace kelvara::bundle;

namespace {

const std::string kSource = "modules.txt";

bool isToken(std::string_view t) {
  return !t.empty() && t.find_first_of(" \t\n#") == std::string_view::npos;
}

void checkRef(const FileRef& ref) {
  check(isToken(ref.token), "a file token is empty or holds a separator", ref.token);
  if (ref.is_named()) check(ref.name().size() > 0, "an @name without a name");
}

void checkModules(const std::vector<Module>& modules, std::size_t lines) {
  const auto order = document_order();
  std::size_t next = 0, lastLine = 0;  // the table row to search from, the previous line
  for (const Module& m : modules) {
    while (next < order.size() && order[next].name != m.name) ++next;
    check(next < order.size(), "a module out of the table's order", m.name);
    check(m.slot == order[next].slot, "a module in another slot than the table's", m.name);
    ++next;  // each name once
    check(m.line > lastLine && m.line <= lines, "module lines not increasing", m.name);
    lastLine = m.line;
    check(!m.files.empty(), "a module without files", m.name);
    for (const FileRef& f : m.files) {
      // "NAME=" is read as a table with an empty path; the bundler refuses it when it reads it.
      if (!f.table_var.empty() && f.token.empty()) continue;
      checkRef(f);
      check(f.table_var.empty() || m.kind == Kind::Script, "a table in a non-script module");
    }
    if (m.style) checkRef(*m.style);
    if (m.markup) checkRef(*m.markup);
    const bool oneFile = m.kind == Kind::Data || m.kind == Kind::JsData;
    check(!oneFile || m.files.size() == 1, "a data or jsdata module with several files", m.name);
    check((m.kind == Kind::Data) == !m.var.empty(), "var= on the wrong kind", m.name);
    check((m.slot == Slot::HeadStyles) == (m.kind == Kind::Style), "kind and slot disagree");
    check(m.kind != Kind::Style || (!m.style && !m.markup), "style= or markup= on a style module");
    check(m.name != "main" || m.kind == Kind::Script, "main is not a script module");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  try {
    checkModules(parse_manifest(text, kSource), lines);
  } catch (const Error& e) {
    check(std::string_view(e.what()).starts_with(kSource + ":"), "Error does not name the list",
          e.what());
  } catch (const std::exception& e) {
    fail("parse_manifest threw something other than Error", e.what());
  } catch (...) {
    fail("parse_manifest threw something other than Error");
  }
  return 0;
}
