// Start-up sequence of the launcher against a fake platform: a small in-memory
// file system plus a log of every platform call, in the order made.
#include "startup.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "kelvara/utf8.hpp"

namespace kelvara::launcher {
namespace {

// UTF-16 (or UTF-8) text as UTF-8, for readable expectations and messages; the core's encoder does
// the encoding (surrogate pairs are joined here, as the launcher's Windows strings hold them).
std::string utf8(const std::u16string& text) {
  std::u32string cps;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    cps += c;
  }
  return kelvara::encodeUtf8(cps);
}
std::string utf8(const std::string& text) { return text; }

enum class WriteOutcome { complete, fails, short_by_one, fails_after_all_bytes };

template <class Char>
class FakePlatform final : public Platform<Char> {
 public:
  using String = std::basic_string<Char>;

  // What the fake machine looks like.
  std::optional<String> app_data;
  bool folders_can_be_made = true;
  std::optional<std::string> document_bytes = std::string("<!doctype html>doc");
  bool open_fails = false;
  WriteOutcome write_outcome = WriteOutcome::complete;
  std::map<String, int> programs;  // existing program -> its shell-open result
  int default_handler_result = 42;

  // What the sequence did to it.
  std::set<String> folders;
  std::map<String, std::string> files;
  std::vector<std::string> calls;

  explicit FakePlatform(String local) : app_data(local) { folders.insert(local); }

  bool local_app_data(String& path) override {
    calls.push_back("local_app_data");
    if (!app_data) return false;
    path = *app_data;
    return true;
  }
  bool create_directory(const String& path) override {
    calls.push_back("create_directory " + utf8(path));
    if (!folders_can_be_made || folders.count(path) != 0) return false;
    folders.insert(path);
    return true;
  }
  std::span<const std::byte> document() override {
    calls.push_back("document");
    if (!document_bytes) return {};
    return {reinterpret_cast<const std::byte*>(document_bytes->data()), document_bytes->size()};
  }
  FileHandle open_for_write(const String& path) override {
    calls.push_back("open_for_write " + utf8(path));
    const String folder = path.substr(
        0, path.find_last_of(static_cast<Char>(path.find('\\') != String::npos ? '\\' : '/')));
    if (open_fails || folders.count(folder) == 0) return invalid_file;
    files[path].clear();
    open_path = path;
    return 7;
  }
  bool write(FileHandle file, std::span<const std::byte> bytes, std::uint32_t& written) override {
    calls.push_back("write " + std::to_string(file) + " counter " + std::to_string(written) +
                    " size " + std::to_string(bytes.size()));
    std::size_t n = bytes.size();
    if (write_outcome == WriteOutcome::fails) n = bytes.size() / 2;
    if (write_outcome == WriteOutcome::short_by_one) n = bytes.size() - 1;
    files[open_path].assign(reinterpret_cast<const char*>(bytes.data()), n);
    written = static_cast<std::uint32_t>(n);
    return write_outcome == WriteOutcome::complete || write_outcome == WriteOutcome::short_by_one;
  }
  void close(FileHandle file) override { calls.push_back("close " + std::to_string(file)); }
  bool file_exists(const String& path) override {
    calls.push_back("file_exists " + utf8(path));
    return programs.count(path) != 0 || files.count(path) != 0 || folders.count(path) != 0;
  }
  int shell_open(const String& file, std::span<const String> parameters) override {
    std::string call = "shell_open " + utf8(file);
    for (const String& p : parameters) call += " | " + utf8(p);
    calls.push_back(call);
    const auto program = programs.find(file);
    return program != programs.end() ? program->second : default_handler_result;
  }
  void error_box(const String& text, const String& title) override {
    calls.push_back("error_box " + utf8(text) + " / " + utf8(title));
  }

  // Calls of one kind, e.g. every "shell_open".
  std::vector<std::string> calls_of(const std::string& kind) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.rfind(kind + " ", 0) == 0 || call == kind) found.push_back(call);
    }
    return found;
  }

 private:
  String open_path;
};

using WinFake = FakePlatform<char16_t>;

const std::u16string local = u"C:\\Users\\user\\AppData\\Local";
const std::string folder = "C:\\Users\\user\\AppData\\Local\\Kelvara";
const std::string doc = folder + "\\index.html";
const std::u16string edge_x86 =
    u"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const std::u16string edge = u"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";
const std::string edge_line =
    "--app=\"file:///C:/Users/user/AppData/Local/Kelvara/index.html\" "
    "--user-data-dir=\"C:\\Users\\user\\AppData\\Local\\Kelvara\\profile\" --no-first-run";
const std::string error_box_call = "error_box Kelvara could not prepare its files. / Kelvara";

TEST(LauncherStartup, WritesDocumentThenStartsEdgeFromSecondPath) {
  WinFake fake(local);
  fake.programs[edge] = 42;

  EXPECT_EQ(run(fake, windows_config<char16_t>()), exit_ok);

  // The first candidate is only looked at; the launcher stops right after
  // the accepted request and never waits for the browser.
  const std::vector<std::string> expected = {
      "local_app_data",
      "create_directory " + folder,
      "create_directory " + folder + "\\profile",
      "document",
      "open_for_write " + doc,
      "write 7 counter 0 size 18",
      "close 7",
      "file_exists " + utf8(edge_x86),
      "file_exists " + utf8(edge),
      "shell_open " + utf8(edge) + " | " + edge_line,
  };
  EXPECT_EQ(fake.calls, expected);
  EXPECT_EQ(fake.files[u"C:\\Users\\user\\AppData\\Local\\Kelvara\\index.html"],
            "<!doctype html>doc");
}

// Which open requests are made, in which order, and the exit code, for each
// combination of installed Edges and their answers. Results above 32 succeed.
struct HandOverCase {
  const char* name;
  std::optional<int> edge_x86_result;  // empty: not installed
  std::optional<int> edge_result;
  int default_result;
  std::vector<std::string> opened;  // "x86", "edge", "default"
  int exit_code;
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class LauncherHandOver : public testing::TestWithParam<HandOverCase> {};

TEST_P(LauncherHandOver, TriesCandidatesInOrderThenDefaultHandler) {
  const HandOverCase& c = GetParam();
  WinFake fake(local);
  if (c.edge_x86_result) fake.programs[edge_x86] = *c.edge_x86_result;
  if (c.edge_result) fake.programs[edge] = *c.edge_result;
  fake.default_handler_result = c.default_result;

  EXPECT_EQ(run(fake, windows_config<char16_t>()), c.exit_code);

  std::vector<std::string> expected;
  for (const std::string& which : c.opened) {
    if (which == "x86") expected.push_back("shell_open " + utf8(edge_x86) + " | " + edge_line);
    if (which == "edge") expected.push_back("shell_open " + utf8(edge) + " | " + edge_line);
    // The default handler gets the plain path, not the URL, and no
    // parameters.
    if (which == "default") expected.push_back("shell_open " + doc);
  }
  EXPECT_EQ(fake.calls_of("shell_open"), expected);
  EXPECT_TRUE(fake.calls_of("error_box").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherHandOver,
    testing::Values(HandOverCase{"NoEdgeDefaultAccepts", {}, {}, 42, {"default"}, 0},
                    HandOverCase{"NoEdgeDefaultAt33", {}, {}, 33, {"default"}, 0},
                    HandOverCase{"NoEdgeDefaultAt32Refuses", {}, {}, 32, {"default"}, 1},
                    HandOverCase{"NoEdgeDefaultRefuses", {}, {}, 0, {"default"}, 1},
                    HandOverCase{"OnlySecondEdge", {}, 33, 0, {"edge"}, 0},
                    HandOverCase{"BothEdgesFirstAccepts", 42, 42, 0, {"x86"}, 0},
                    HandOverCase{"FirstEdgeFailsSecondAccepts", 2, 42, 0, {"x86", "edge"}, 0},
                    HandOverCase{"FirstEdgeAt32SecondAccepts", 32, 33, 0, {"x86", "edge"}, 0},
                    HandOverCase{"OnlyFirstEdgeFails", 5, {}, 42, {"x86", "default"}, 0},
                    HandOverCase{
                        "BothEdgesFailDefaultAccepts", 2, 31, 42, {"x86", "edge", "default"}, 0},
                    HandOverCase{"EverythingRefuses", 2, 31, 5, {"x86", "edge", "default"}, 1}),
    [](const testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

// Failures before the hand-over: what is shown, the exit code and what is left.
struct FailureCase {
  const char* name;
  void (*arrange)(WinFake&);
  bool error_box;
  bool folders_made;
  bool handle_closed;
  std::optional<std::string> document_left;  // contents of index.html, if any
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LauncherFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(LauncherFailure, EndsWithExitOneAndStartsNothing) {
  const FailureCase& c = GetParam();
  WinFake fake(local);
  fake.programs[edge] = 42;
  c.arrange(fake);

  EXPECT_EQ(run(fake, windows_config<char16_t>()), exit_failed);

  EXPECT_EQ(fake.calls_of("error_box"),
            c.error_box ? std::vector<std::string>{error_box_call} : std::vector<std::string>{});
  if (c.error_box) EXPECT_EQ(fake.calls.back(), error_box_call);
  EXPECT_TRUE(fake.calls_of("shell_open").empty());
  EXPECT_TRUE(fake.calls_of("file_exists").empty());
  EXPECT_EQ(fake.folders.count(u"C:\\Users\\user\\AppData\\Local\\Kelvara\\profile"),
            c.folders_made ? 1u : 0u);
  EXPECT_EQ(fake.calls_of("close"),
            c.handle_closed ? std::vector<std::string>{"close 7"} : std::vector<std::string>{});
  const auto file = fake.files.find(u"C:\\Users\\user\\AppData\\Local\\Kelvara\\index.html");
  EXPECT_EQ(file == fake.files.end() ? std::nullopt : std::optional(file->second), c.document_left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherFailure,
    testing::Values(
        // Nothing is shown and nothing is made.
        FailureCase{"NoAppDataFolder", [](WinFake& f) { f.app_data.reset(); }, false, false, false,
                    std::nullopt},
        // The folders' failure only shows when the document cannot be opened.
        FailureCase{"FoldersCannotBeMade", [](WinFake& f) { f.folders_can_be_made = false; }, true,
                    false, false, std::nullopt},
        FailureCase{"DocumentMissing", [](WinFake& f) { f.document_bytes.reset(); }, true, true,
                    false, std::nullopt},
        FailureCase{"DocumentEmpty", [](WinFake& f) { f.document_bytes = ""; }, true, true, false,
                    std::nullopt},
        FailureCase{"DocumentLocked", [](WinFake& f) { f.open_fails = true; }, true, true, false,
                    std::nullopt},
        // A failed or short write still closes the file and leaves it.
        FailureCase{"WriteFails", [](WinFake& f) { f.write_outcome = WriteOutcome::fails; }, true,
                    true, true, "<!doctype"},
        FailureCase{"ShortWrite", [](WinFake& f) { f.write_outcome = WriteOutcome::short_by_one; },
                    true, true, true, "<!doctype html>do"},
        FailureCase{"WriteFailsAfterAllBytes",
                    [](WinFake& f) { f.write_outcome = WriteOutcome::fails_after_all_bytes; }, true,
                    true, true, "<!doctype html>doc"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(LauncherStartup, EveryStartRewritesTheDocumentAndKeepsTheProfile) {
  WinFake fake(local);
  fake.programs[edge] = 42;
  const std::u16string index = u"C:\\Users\\user\\AppData\\Local\\Kelvara\\index.html";
  const std::u16string stored = u"C:\\Users\\user\\AppData\\Local\\Kelvara\\profile\\Local State";

  fake.document_bytes = "first release, a longer document";
  ASSERT_EQ(run(fake, windows_config<char16_t>()), exit_ok);
  fake.files[stored] = "settings";

  fake.document_bytes = "second release";
  ASSERT_EQ(run(fake, windows_config<char16_t>()), exit_ok);
  EXPECT_EQ(fake.files[index], "second release");
  EXPECT_EQ(fake.files[stored], "settings");
  EXPECT_EQ(fake.calls_of("open_for_write").size(), 2u);
}

// User folders as they reach the argument line. Only the URL turns backslashes into slashes;
// blanks and Arabic letters stay as they are, "%" and "#" are encoded (the browser decodes them
// back to the real folder); the profile path is a plain path in both.
TEST(LauncherStartup, UserFolderInTheUrlAndTheProfileArgument) {
  const struct {
    const char* what;
    std::u16string app_data;
    std::string url_folder;
    std::string profile_folder;
  } cases[] = {
      {"blank and Arabic letters", u"C:\\Users\\عبد الله\\AppData\\Local",
       "C:/Users/عبد الله/AppData/Local", "C:\\Users\\عبد الله\\AppData\\Local"},
      {"percent and hash", u"C:\\Users\\C#dev 100%\\AppData\\Local",
       "C:/Users/C%23dev 100%25/AppData/Local", "C:\\Users\\C#dev 100%\\AppData\\Local"},
  };
  for (const auto& c : cases) {
    WinFake fake(c.app_data);
    fake.programs[edge] = 42;
    ASSERT_EQ(run(fake, windows_config<char16_t>()), exit_ok) << c.what;
    EXPECT_EQ(fake.calls_of("shell_open"),
              std::vector<std::string>{"shell_open " + utf8(edge) + " | --app=\"file:///" +
                                       c.url_folder + "/Kelvara/index.html\" --user-data-dir=\"" +
                                       c.profile_folder + "\\Kelvara\\profile\" --no-first-run"})
        << c.what;
  }
}

// Values longer than their buffers. Capacities count UTF-16 code units with
// the terminator: a letter outside the BMP takes two.
struct CapacityCase {
  const char* name;
  std::u16string app_data;
  Capacities capacities;
  bool fits;
};

std::u16string repeat(const std::u16string& unit, std::size_t times) {
  std::u16string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// "\Kelvara\index.html" adds 19 units, so 240 is the longest app-data path.
const std::u16string drive = u"C:\\";
const std::u16string emoji = u"\U0001F319";  // two code units

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

class LauncherCapacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(LauncherCapacity, OverflowShowsErrorAndTouchesNothing) {
  const CapacityCase& c = GetParam();
  WinFake fake(c.app_data);
  fake.programs[edge] = 42;
  Config<char16_t> config = windows_config<char16_t>();
  config.capacities = c.capacities;

  const int code = run(fake, config);

  if (c.fits) {
    EXPECT_EQ(code, exit_ok);
    EXPECT_EQ(fake.calls_of("shell_open").size(), 1u);
  } else {
    EXPECT_EQ(code, exit_failed);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"local_app_data", error_box_call}));
  }
}

const Capacities win = windows_config<char16_t>().capacities;
// For app data "C:\x" the URL file:///C:/x/Kelvara/index.html has 31 units
// and the argument line 93.
const std::u16string short_app = u"C:\\x";

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherCapacity,
    testing::Values(CapacityCase{"DocumentPathAt259", drive + repeat(u"a", 237), win, true},
                    CapacityCase{"DocumentPathAt260", drive + repeat(u"a", 238), win, false},
                    CapacityCase{"AppDataAtCapacity", drive + repeat(u"a", 257), win, false},
                    CapacityCase{"SurrogatePairsAt259", drive + repeat(emoji, 118) + u"a", win,
                                 true},
                    CapacityCase{"SurrogatePairsAt260", drive + repeat(emoji, 119), win, false},
                    CapacityCase{"UrlFits", short_app, {260, 32, 780}, true},
                    CapacityCase{"UrlTooLong", short_app, {260, 31, 780}, false},
                    CapacityCase{"ArgumentLineFits", short_app, {260, 280, 94}, true},
                    CapacityCase{"ArgumentLineTooLong", short_app, {260, 280, 93}, false}),
    [](const testing::TestParamInfo<CapacityCase>& info) { return info.param.name; });

TEST(LauncherStartup, WindowsBuffersHoldTheLongestPaths) {
  // With every path at its limit, the URL and argument line still fit, so for
  // ordinary folder names only the path checks can trigger on Windows.
  Plan<char16_t> plan;
  ASSERT_TRUE(make_plan(windows_config<char16_t>(), drive + repeat(u"a", 237), plan));
  EXPECT_EQ(plan.document_path.size(), 259u);
  EXPECT_LT(plan.document_url.size(), 280u);
  EXPECT_LT(plan.browser_arguments.at(0).size(), 780u);
}

// POSIX: slash paths, "file://" URLs with meaning-changing characters encoded,
// and the browser's arguments as separate entries.
struct PosixUrlCase {
  const char* name;
  std::string app_data;
  std::string url;
};

void PrintTo(const PosixUrlCase& c, std::ostream* os) { *os << c.name; }

class LauncherPosixUrl : public testing::TestWithParam<PosixUrlCase> {};

TEST_P(LauncherPosixUrl, EncodesOnlyWhatWouldChangeTheUrl) {
  const PosixUrlCase& c = GetParam();
  const Config<char> config{Flavor::posix, {4096, unbounded, unbounded}, {}};
  Plan<char> plan;
  ASSERT_TRUE(make_plan(config, c.app_data, plan));
  EXPECT_EQ(plan.document_url, c.url);
  EXPECT_EQ(plan.browser_arguments,
            (std::vector<std::string>{"--app=" + c.url,
                                      "--user-data-dir=" + c.app_data + "/Kelvara/profile",
                                      "--no-first-run"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherPosixUrl,
    testing::Values(PosixUrlCase{"Plain", "/home/u/.local/share",
                                 "file:///home/u/.local/share/Kelvara/index.html"},
                    PosixUrlCase{"BlankAndArabic", "/home/عبد الله",
                                 "file:///home/عبد الله/Kelvara/index.html"},
                    PosixUrlCase{"FragmentQueryPercent", "/d/a#b?c%41",
                                 "file:///d/a%23b%3Fc%2541/Kelvara/index.html"},
                    PosixUrlCase{"BackslashAndControl", "/d/a\\b\nc",
                                 "file:///d/a%5Cb%0Ac/Kelvara/index.html"}),
    [](const testing::TestParamInfo<PosixUrlCase>& info) { return info.param.name; });

TEST(LauncherStartup, PosixStartsBrowserWithSeparateArguments) {
  FakePlatform<char> fake("/home/u/.local/share");
  fake.programs["/usr/bin/chromium"] = 33;
  const Config<char> config{Flavor::posix,
                            {4096, unbounded, unbounded},
                            {"/usr/local/bin/chromium", "/usr/bin/chromium"}};

  ASSERT_EQ(run(fake, config), exit_ok);
  EXPECT_EQ(fake.calls_of("shell_open"),
            std::vector<std::string>{
                "shell_open /usr/bin/chromium"
                " | --app=file:///home/u/.local/share/Kelvara/index.html"
                " | --user-data-dir=/home/u/.local/share/Kelvara/profile | --no-first-run"});
  EXPECT_EQ(fake.files["/home/u/.local/share/Kelvara/index.html"], "<!doctype html>doc");
}

TEST(LauncherStartup, PosixPathOverflowAndOverlongCandidates) {
  const std::string long_dir = "/" + std::string(4076, 'a');  // 4077 + 19 = 4096
  FakePlatform<char> fake(long_dir);
  const Config<char> config{Flavor::posix, {4096, unbounded, unbounded}, {}};
  EXPECT_EQ(run(fake, config), exit_failed);
  EXPECT_EQ(fake.calls_of("create_directory").size(), 0u);

  // A candidate path longer than the limit is passed over without a look.
  FakePlatform<char> other("/home/u");
  const std::string overlong = "/" + std::string(4095, 'b');
  other.programs[overlong] = 33;
  const Config<char> with_candidate{Flavor::posix, {4096, unbounded, unbounded}, {overlong}};
  EXPECT_EQ(run(other, with_candidate), exit_ok);
  EXPECT_TRUE(other.calls_of("file_exists").empty());
  EXPECT_EQ(other.calls_of("shell_open"),
            std::vector<std::string>{"shell_open /home/u/Kelvara/index.html"});
}

}  // namespace
}  // namespace kelvara::launcher
