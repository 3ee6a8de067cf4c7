// The core's text operations run natively on calls read from stdin, for the browser test that
// compares them with the same operations through the WebAssembly boundary.
//   stdin:  a JSON array of calls, each [name, text] or ["cleanAyahText", text, surah, index]
//   stdout: a JSON array of the results, in order, with every non-ASCII character escaped (so the
//           output reads the same whatever decoding the reader applies)
// An unknown name or a malformed call exits with status 2 and a message on stderr.
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "kelvara/arabic.hpp"

namespace {

std::string run(const nlohmann::json& call) {
  if (!call.is_array() || call.size() < 2) throw std::runtime_error("a call is [name, text, ...]");
  const std::string name = call.at(0).get<std::string>();
  const std::string text = call.at(1).get<std::string>();
  if (name == "klvrNorm") return kelvara::klvrNorm(text);
  if (name == "normAr") return kelvara::normAr(text);
  if (name == "cardNorm") return kelvara::cardNorm(text);
  if (name == "stripTashkeel") return kelvara::stripTashkeel(text);
  if (name == "cleanAyahText")
    return kelvara::cleanAyahText(text, call.at(2).get<int>(), call.at(3).get<int>());
  throw std::runtime_error("unknown operation: " + name);
}

}  // namespace

int main() {
  try {
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    const nlohmann::json calls = nlohmann::json::parse(input);
    nlohmann::json results = nlohmann::json::array();
    for (const nlohmann::json& call : calls) results.push_back(run(call));
    // Strict: a result that is not valid UTF-8 fails here instead of being repaired.
    std::cout << results.dump(-1, ' ', true, nlohmann::json::error_handler_t::strict) << '\n';
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "text_probe: " << e.what() << '\n';
    return 2;
  }
}
