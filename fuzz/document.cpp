// The bundler's whole assembly on fuzzed files: the skeleton (slot markers and {{key}}
// placeholders), the service configuration, the module list and four module files, the input's
// NUL-separated parts in that order. They are written to a temporary root and given to
// build_document, which may only throw the bundler's Error; a document it builds must be
// well-formed UTF-8 with every module's marker in list order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "kelvara/bundle/bundle.hpp"
#include "kelvara/bundle/error.hpp"
#include "kelvara/bundle/manifest.hpp"
#include "support.hpp"

using namespace kelvara::fuzz;
using namespace kelvara::bundle;
namespace fs = std::filesystem;

namespace {

// The parts of the input, in order, and the file each is written to.
const char* const kFiles[] = {"skeleton.html", "config.json", "modules.txt", "a", "b", "c", "d"};
constexpr std::size_t kFileCount = std::size(kFiles);

fs::path& root() {
  static fs::path path;
  return path;
}

void removeRoot() {
  std::error_code ignored;
  if (!root().empty()) fs::remove_all(root(), ignored);
}

// Module lists that name other files are left out: the harness reads only its own files.
bool onlyOwnFiles(const std::vector<Module>& modules) {
  const auto own = [](const FileRef& ref) {
    return ref.token == "a" || ref.token == "b" || ref.token == "c" || ref.token == "d" ||
           ref.token == "@core" || (ref.is_named() && ref.name() != "core");
  };
  for (const Module& m : modules) {
    if ((m.style && !own(*m.style)) || (m.markup && !own(*m.markup))) return false;
    for (const FileRef& f : m.files)
      if (!own(f)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvara-fuzz-XXXXXX";
  if (!mkdtemp(templ.data())) fail("cannot create a temporary folder", templ);
  root() = templ;
  std::atexit(removeRoot);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = splitAtNul(data, size);
  if (parts.size() > kFileCount) return 0;
  parts.resize(kFileCount);

  // The manifest is fuzzed on its own; here it only decides whether the files are the harness's.
  try {
    if (!onlyOwnFiles(parse_manifest(parts[2], "modules.txt"))) return 0;
  } catch (const Error&) {
    return 0;
  }

  for (std::size_t i = 0; i < kFileCount; ++i) {
    std::ofstream out(root() / kFiles[i], std::ios::binary | std::ios::trunc);
    out.write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
    if (!out) fail("cannot write a file of the temporary root", kFiles[i]);
  }

  Options options;
  options.root = root();
  options.skeleton = "skeleton.html";
  options.config = "config.json";
  options.modules = "modules.txt";
  options.out = "out.html";
  options.files = {{"core", "d"}};

  std::string document;
  try {
    document = build_document(options);
  } catch (const Error& e) {
    check(std::string_view(e.what()).size() > 0, "Error without a message");
    return 0;
  } catch (const std::exception& e) {
    fail("build_document threw something other than Error", e.what());
  } catch (...) {
    fail("build_document threw something other than Error");
  }

  check(isValidUtf8(document), "the document is not well-formed UTF-8");
  std::size_t at = 0;
  for (const Module& m : parse_manifest(parts[2], "modules.txt")) {
    at = document.find("<!-- module: " + m.name + " -->", at);
    check(at != std::string::npos, "a module's marker is missing or out of order", m.name);
  }
  return 0;
}
