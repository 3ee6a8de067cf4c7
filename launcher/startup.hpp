// Launcher start-up sequence, written once against a small platform interface.
//
// The sequence is a template over the platform's character type so that every
// capacity is counted in the platform's own units: wchar_t (UTF-16 code units)
// on Windows, char (bytes of the UTF-8 file name) on POSIX. Tests instantiate
// it with char16_t to get exactly the Windows units on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::launcher {

// Open-file handle as the platform sees it: a Windows HANDLE or a POSIX fd.
using FileHandle = std::intptr_t;
inline constexpr FileHandle invalid_file = -1;

// Results above this are successful open requests (ShellExecuteW semantics).
inline constexpr int shell_open_ok_above = 32;

inline constexpr int exit_ok = 0;
inline constexpr int exit_failed = 1;

// Sizes of the fixed buffers, in the platform's character units, terminator
// included. A composed value of n units fits when n + 1 <= capacity.
struct Capacities {
  std::size_t path;
  std::size_t url;
  std::size_t arguments;
};

inline constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

// The two launcher shapes. They differ only in how paths, the document URL
// and the browser's arguments are written.
enum class Flavor {
  // Backslash paths; URL "file:///" + path with backslashes turned into
  // slashes and nothing escaped; the browser gets one quoted argument line.
  windows,
  // Slash paths; URL "file://" + absolute path with the characters that
  // would change its meaning in a URL (% # ? \ and controls) percent-encoded;
  // the browser gets three separate argv entries, no shell involved.
  posix,
};

template <class Char>
struct Config {
  using String = std::basic_string<Char>;
  Flavor flavor;
  Capacities capacities;
  // Browsers tried in order; entries that do not exist are skipped.
  std::vector<String> browser_candidates;
};

template <class Char>
class Platform {
 public:
  using String = std::basic_string<Char>;

  virtual ~Platform() = default;

  // The user's local application-data folder; false when not available.
  virtual bool local_app_data(String& path) = 0;
  // Creates one folder; the result is reported but the sequence ignores it.
  virtual bool create_directory(const String& path) = 0;
  // The embedded document; an empty span when missing or not loadable.
  virtual std::span<const std::byte> document() = 0;
  // Creates or truncates the file for writing; invalid_file on failure.
  virtual FileHandle open_for_write(const String& path) = 0;
  // One write call; `written` receives the number of bytes written.
  virtual bool write(FileHandle file, std::span<const std::byte> bytes, std::uint32_t& written) = 0;
  virtual void close(FileHandle file) = 0;
  virtual bool file_exists(const String& path) = 0;
  // The shell's "open" request: starts `file` with `parameters`, or, with no
  // parameters, hands the document `file` to its default handler. Returns a
  // value above shell_open_ok_above when the request was accepted.
  virtual int shell_open(const String& file, std::span<const String> parameters) = 0;
  virtual void error_box(const String& text, const String& title) = 0;
};

// Fixed names and texts of the launcher, as plain ASCII.
inline constexpr std::string_view product_folder_name = "Kelvara";
inline constexpr std::string_view document_file_name = "index.html";
inline constexpr std::string_view profile_folder_name = "profile";
inline constexpr std::string_view error_text = "Kelvara could not prepare its files.";
inline constexpr std::string_view error_title = "Kelvara";

// Windows: MAX_PATH for paths, a little more for the URL, three MAX_PATHs for
// the argument line; Edge looked for at its two fixed install paths.
template <class Char>
Config<Char> windows_config();

// Every composed value of one start.
template <class Char>
struct Plan {
  using String = std::basic_string<Char>;
  String product_folder;
  String document_path;
  String profile_path;
  String document_url;
  // One quoted line on Windows, separate entries on POSIX.
  std::vector<String> browser_arguments;
};

// Composes every path, the URL and the browser arguments from the
// application-data folder. False when any of them exceeds its capacity.
template <class Char>
bool make_plan(const Config<Char>& config, const std::basic_string<Char>& app_data,
               Plan<Char>& plan);

// Runs the whole start-up sequence; the result is the process exit code: 0
// when a browser or the default handler accepted the document, else 1.
// Every value is composed and checked before the first change on disk: one
// that does not fit its buffer ends the start like an unwritable document
// (error box, exit code 1), with nothing created and nothing started.
template <class Char>
int run(Platform<Char>& platform, const Config<Char>& config);

// Widens an ASCII text to the platform's character type.
template <class Char>
std::basic_string<Char> widen(std::string_view ascii) {
  return std::basic_string<Char>(ascii.begin(), ascii.end());
}

}  // namespace kelvara::launcher
