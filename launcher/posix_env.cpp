// Data folder and browser look-up of the POSIX launcher.
#include "posix_env.hpp"

namespace kelvara::launcher {

namespace {

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string without_trailing_slashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> data_home(const char* xdg_data_home, const char* home) {
  if (xdg_data_home != nullptr && absolute(xdg_data_home)) {
    return without_trailing_slashes(xdg_data_home);
  }
  if (home != nullptr && absolute(home)) {
    return without_trailing_slashes(home) + "/.local/share";
  }
  return std::nullopt;
}

std::vector<std::string> path_candidates(std::string_view name, const char* path_variable) {
  std::vector<std::string> found;
  if (path_variable == nullptr) return found;
  std::string_view rest = path_variable;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (absolute(folder)) {
      found.push_back(without_trailing_slashes(std::string(folder)) + "/" + std::string(name));
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return found;
}

std::vector<std::string> browser_candidates(const char* override_browser,
                                            const char* path_variable) {
  if (override_browser != nullptr && *override_browser != '\0') {
    const std::string_view chosen = override_browser;
    if (chosen.find('/') != std::string_view::npos) return {std::string(chosen)};
    return path_candidates(chosen, path_variable);
  }
  std::vector<std::string> all;
  for (std::string_view name : default_browsers) {
    for (std::string& path : path_candidates(name, path_variable)) {
      all.push_back(std::move(path));
    }
  }
  return all;
}

}  // namespace kelvara::launcher
