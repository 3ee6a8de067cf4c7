// Assembles the single self-contained document and writes it; also the command-line front end.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvara::bundle {

struct Options {
  std::filesystem::path root = ".";  // every relative path below is taken from here
  std::filesystem::path skeleton;
  std::filesystem::path modules;
  std::filesystem::path config;
  std::filesystem::path out;
  // --file NAME=PATH, in command-line order; referenced as @NAME in the module list.
  std::vector<std::pair<std::string, std::filesystem::path>> files;
  // --data json: every data set stored as JSON text, whatever encoding its module gives (for a
  // document sent compressed by a web host, where JSON compresses far better than deflated bytes).
  bool data_as_json = false;
  // --text ascii: every character outside ASCII written as an escape of its own language (script,
  // style, markup), so the browser reads the document as one-byte text, faster to decode and parse.
  bool ascii_text = false;
};

// The document's bytes. Throws Error on any fault, naming the module and/or file.
std::string build_document(const Options& options);

// Writes `bytes` to a temporary file beside `out` and renames it over `out`, so that `out` is
// either untouched or complete. Creates missing parent folders. Throws Error naming the file as
// `shown` (default: `out` itself).
void write_file_atomically(const std::filesystem::path& out, const std::string& bytes,
                           const std::string& shown = {});

// Command line: bundle --root DIR --skeleton F --modules F --config F [--file NAME=PATH]... --out F
// Returns the exit code; on failure prints one line "bundle: <message>" to `err`.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelvara::bundle
