// The core tests' data and vector files, read with nlohmann-json. Anything that is not strictly
// one JSON value (a number such as 30.04.427, a trailing comma, trailing text) and any object
// with a repeated key throws an error naming the file, so a typo in a file fails the test loudly
// instead of changing what it expects.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::testing {

using Json = nlohmann::json;

// Parses `text`; `name` (the file) heads the message of the error thrown for malformed text.
inline Json parseJson(std::string_view text, const std::string& name) {
  // Keys seen so far in each open object, innermost last.
  std::vector<std::set<std::string>> open;
  std::string repeated;
  const Json::parser_callback_t refuseRepeatedKeys = [&](int, Json::parse_event_t event,
                                                         Json& parsed) {
    if (event == Json::parse_event_t::object_start) open.emplace_back();
    if (event == Json::parse_event_t::object_end) open.pop_back();
    if (event == Json::parse_event_t::key &&
        !open.back().insert(parsed.get<std::string>()).second && repeated.empty())
      repeated = parsed.get<std::string>();
    return true;
  };
  Json value;
  try {
    value = Json::parse(text, refuseRepeatedKeys);
  } catch (const Json::exception& e) {
    throw std::runtime_error(name + ": " + e.what());
  }
  if (!repeated.empty()) throw std::runtime_error(name + ": repeated key \"" + repeated + "\"");
  return value;
}

// Reads and parses a file (the tests run from the source root, so paths are relative to it).
inline Json readJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(path.string() + ": cannot be opened (run from the source root)");
  std::ostringstream text;
  text << in.rdbuf();
  return parseJson(text.str(), path.string());
}

}  // namespace kelvara::testing
