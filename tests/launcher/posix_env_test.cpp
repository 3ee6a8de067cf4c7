// Data folder and browser look-up of the POSIX launcher.
#include "posix_env.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvara::launcher {
namespace {

struct DataHomeCase {
  const char* xdg_data_home;  // null: unset
  const char* home;
  std::optional<std::string> expected;
};

TEST(LauncherPosixEnv, DataHome) {
  const DataHomeCase cases[] = {
      {"/data", "/home/u", "/data"},
      {"/data/", "/home/u", "/data"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {nullptr, "/home/u/", "/home/u/.local/share"},
      // The XDG rules ignore an empty or relative value.
      {"", "/home/u", "/home/u/.local/share"},
      {"data", "/home/u", "/home/u/.local/share"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {"data", "home", std::nullopt},
  };
  for (const DataHomeCase& c : cases) {
    EXPECT_EQ(data_home(c.xdg_data_home, c.home), c.expected)
        << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << ", " << (c.home ? c.home : "(unset)");
  }
}

TEST(LauncherPosixEnv, PathLookupUsesAbsoluteFoldersOnly) {
  EXPECT_EQ(path_candidates("xdg-open", "/a:/b/::rel:./x:/c"),
            (std::vector<std::string>{"/a/xdg-open", "/b/xdg-open", "/c/xdg-open"}));
  EXPECT_TRUE(path_candidates("xdg-open", nullptr).empty());
  EXPECT_TRUE(path_candidates("xdg-open", "").empty());
}

TEST(LauncherPosixEnv, DefaultBrowsersInPreferenceOrder) {
  const std::vector<std::string> all = browser_candidates(nullptr, "/a:/b");
  ASSERT_EQ(all.size(), 2 * std::size(default_browsers));
  // Every folder is searched for the preferred browser before the next one.
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4),
            (std::vector<std::string>{"/a/chromium", "/b/chromium", "/a/chromium-browser",
                                      "/b/chromium-browser"}));
  EXPECT_EQ(browser_candidates("", "/a:/b"), all);
}

TEST(LauncherPosixEnv, OverrideReplacesTheDefaults) {
  EXPECT_EQ(browser_candidates("/opt/b/browser", "/a:/b"),
            std::vector<std::string>{"/opt/b/browser"});
  EXPECT_EQ(browser_candidates("vivaldi", "/a:/b"),
            (std::vector<std::string>{"/a/vivaldi", "/b/vivaldi"}));
}

}  // namespace
}  // namespace kelvara::launcher
