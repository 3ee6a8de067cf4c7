// Where the POSIX launcher keeps its files and which browsers it tries, worked
// out from the environment. Pure functions, so that tests can feed any values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::launcher {

// Chromium-family browsers that open an application window with --app, most
// common first.
inline constexpr std::string_view default_browsers[] = {
    "chromium",      "chromium-browser",      "google-chrome-stable",
    "google-chrome", "microsoft-edge-stable", "microsoft-edge",
    "brave-browser",
};

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; nothing when neither is usable. Null stands for an unset
// variable. Trailing slashes are dropped.
std::optional<std::string> data_home(const char* xdg_data_home, const char* home);

// Full paths to try for the browser, in order. `override_browser` (when set
// and not empty) replaces the default list: a value with a slash is taken as
// the program's path, a bare name is looked up on PATH. Names are looked up in
// the absolute folders of `path_variable` only: an empty or relative entry
// would make the result depend on the current folder.
std::vector<std::string> browser_candidates(const char* override_browser,
                                            const char* path_variable);

// The same look-up for one program name.
std::vector<std::string> path_candidates(std::string_view name, const char* path_variable);

}  // namespace kelvara::launcher
