// Launcher start-up sequence: prepare the product folder, write the document,
// hand it to a browser's application window or to the default handler.
#include "startup.hpp"

#include <initializer_list>
#include <type_traits>

namespace kelvara::launcher {

namespace {

template <class Char>
using String = std::basic_string<Char>;

// A value of n units fits a buffer when its terminator fits too.
bool fits(std::size_t units, std::size_t capacity) { return units < capacity; }

template <class Char>
Char separator(Flavor flavor) {
  return static_cast<Char>(flavor == Flavor::windows ? '\\' : '/');
}

template <class Char>
String<Char> join(const String<Char>& folder, std::string_view name, Flavor flavor) {
  String<Char> path = folder;
  path += separator<Char>(flavor);
  path += widen<Char>(name);
  return path;
}

// Windows: "file:///" + path, backslashes turned into slashes; blanks and
// non-ASCII letters stay. "%" and "#", which Windows allows in folder names,
// are encoded: left as they are they would make the browser open another file
// (or read the rest of the path as the page's fragment).
template <class Char>
String<Char> windows_url(const String<Char>& path) {
  String<Char> url = widen<Char>("file:///");
  for (const Char c : path) {
    if (c == static_cast<Char>('\\')) {
      url += static_cast<Char>('/');
    } else if (c == static_cast<Char>('%')) {
      url += widen<Char>("%25");
    } else if (c == static_cast<Char>('#')) {
      url += widen<Char>("%23");
    } else {
      url += c;
    }
  }
  return url;
}

// POSIX: "file://" + absolute path. Characters that a URL parser would read
// as escape, fragment, query or (in a file URL) as a separator are encoded,
// so a folder name can never change which file is opened or what the page
// reads from its fragment.
template <class Char>
String<Char> posix_url(const String<Char>& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  String<Char> url = widen<Char>("file://");
  for (Char c : path) {
    const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
    const bool encode =
        unit < 0x20 || unit == 0x7F || unit == '%' || unit == '#' || unit == '?' || unit == '\\';
    if (encode) {
      url += static_cast<Char>('%');
      url += static_cast<Char>(hex[(unit >> 4) & 0xF]);
      url += static_cast<Char>(hex[unit & 0xF]);
    } else {
      url += c;
    }
  }
  return url;
}

template <class Char>
int failure_exit(Platform<Char>& platform) {
  platform.error_box(widen<Char>(error_text), widen<Char>(error_title));
  return exit_failed;
}

}  // namespace

template <class Char>
Config<Char> windows_config() {
  return Config<Char>{
      Flavor::windows,
      Capacities{260, 280, 780},
      {
          widen<Char>("C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"),
          widen<Char>("C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"),
      },
  };
}

template <class Char>
bool make_plan(const Config<Char>& config, const String<Char>& app_data, Plan<Char>& plan) {
  const Capacities& cap = config.capacities;
  const Flavor flavor = config.flavor;

  plan.product_folder = join<Char>(app_data, product_folder_name, flavor);
  plan.document_path = join<Char>(plan.product_folder, document_file_name, flavor);
  plan.profile_path = join<Char>(plan.product_folder, profile_folder_name, flavor);
  for (const String<Char>* path : std::initializer_list<const String<Char>*>{
           &app_data, &plan.product_folder, &plan.document_path, &plan.profile_path}) {
    if (!fits(path->size(), cap.path)) return false;
  }

  plan.document_url =
      flavor == Flavor::windows ? windows_url(plan.document_path) : posix_url(plan.document_path);
  if (!fits(plan.document_url.size(), cap.url)) return false;

  plan.browser_arguments.clear();
  if (flavor == Flavor::windows) {
    const auto quote = widen<Char>("\"");
    plan.browser_arguments.push_back(widen<Char>("--app=") + quote + plan.document_url + quote +
                                     widen<Char>(" --user-data-dir=") + quote + plan.profile_path +
                                     quote + widen<Char>(" --no-first-run"));
  } else {
    plan.browser_arguments.push_back(widen<Char>("--app=") + plan.document_url);
    plan.browser_arguments.push_back(widen<Char>("--user-data-dir=") + plan.profile_path);
    plan.browser_arguments.push_back(widen<Char>("--no-first-run"));
  }
  for (const String<Char>& argument : plan.browser_arguments) {
    if (!fits(argument.size(), cap.arguments)) return false;
  }
  return true;
}

template <class Char>
int run(Platform<Char>& platform, const Config<Char>& config) {
  String<Char> app_data;
  if (!platform.local_app_data(app_data)) return exit_failed;

  // Everything is composed before the first change on disk, so a value that
  // does not fit its buffer ends the start with nothing created.
  Plan<Char> plan;
  if (!make_plan(config, app_data, plan)) return failure_exit(platform);

  // An existing folder is fine; any other failure shows up when the
  // document cannot be written.
  platform.create_directory(plan.product_folder);
  platform.create_directory(plan.profile_path);

  const std::span<const std::byte> document = platform.document();
  if (document.data() == nullptr || document.empty() ||
      document.size() > std::numeric_limits<std::uint32_t>::max()) {
    return failure_exit(platform);
  }

  const FileHandle file = platform.open_for_write(plan.document_path);
  if (file == invalid_file) return failure_exit(platform);
  std::uint32_t written = 0;
  const bool wrote = platform.write(file, document, written);
  platform.close(file);
  // A partly written file stays; the next start overwrites it.
  if (!wrote || written != document.size()) return failure_exit(platform);

  for (const String<Char>& browser : config.browser_candidates) {
    if (!fits(browser.size(), config.capacities.path)) continue;
    if (!platform.file_exists(browser)) continue;
    if (platform.shell_open(browser, plan.browser_arguments) > shell_open_ok_above) {
      return exit_ok;
    }
  }

  const int result = platform.shell_open(plan.document_path, {});
  return result > shell_open_ok_above ? exit_ok : exit_failed;
}

#define KELVARA_INSTANTIATE(Char)                                                       \
  template Config<Char> windows_config<Char>();                                         \
  template bool make_plan<Char>(const Config<Char>&, const String<Char>&, Plan<Char>&); \
  template int run<Char>(Platform<Char>&, const Config<Char>&);

KELVARA_INSTANTIATE(char)
KELVARA_INSTANTIATE(wchar_t)
KELVARA_INSTANTIATE(char16_t)

#undef KELVARA_INSTANTIATE

}  // namespace kelvara::launcher
