// Kelvara launcher for Linux: writes the embedded document into
// $XDG_DATA_HOME/Kelvara and opens it in a Chromium-family browser's
// application window with a private profile, or with xdg-open.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "document_blob.hpp"
#include "posix_env.hpp"
#include "startup.hpp"

namespace kelvara::launcher {
namespace {

// Results in the shell-open convention: above 32 is success.
constexpr int started = 33;
constexpr int not_started = 2;

// Starts `argv` as a detached process (its own session, reparented to init)
// and reports whether the program could be executed. The exec status comes
// back through a close-on-exec pipe: end-of-file means the exec succeeded,
// an errno value means it failed. The browser itself is never waited for.
bool spawn_detached(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(status_pipe[0]);
    close(status_pipe[1]);
    return false;
  }
  if (child == 0) {
    close(status_pipe[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      // The browser outlives the launcher: it gets no terminal to read from or write its logs to.
      const int null_fd = open("/dev/null", O_RDWR);
      if (null_fd >= 0) {
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        if (null_fd > STDERR_FILENO) close(null_fd);
      }
      execv(argv[0], argv.data());
      const int error = errno;
      (void)!write(status_pipe[1], &error, sizeof error);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  close(status_pipe[1]);
  int child_status = 0;
  while (waitpid(child, &child_status, 0) < 0 && errno == EINTR) {
  }
  int exec_error = 0;
  ssize_t got;
  do {
    got = read(status_pipe[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close(status_pipe[0]);
  const bool forked = WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0;
  return forked && got == 0;
}

bool executable_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

class PosixPlatform final : public Platform<char> {
 public:
  bool local_app_data(std::string& path) override {
    const auto home = data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!home) return false;
    // A fresh account may not have the data folder yet; make it as the
    // XDG rules say (private to the user). Failures show up later.
    for (std::size_t slash = home->find('/', 1); slash != std::string::npos;
         slash = home->find('/', slash + 1)) {
      mkdir(home->substr(0, slash).c_str(), 0700);
    }
    mkdir(home->c_str(), 0700);
    path = *home;
    return true;
  }

  bool create_directory(const std::string& path) override { return mkdir(path.c_str(), 0700) == 0; }

  std::span<const std::byte> document() override { return embedded_document(); }

  FileHandle open_for_write(const std::string& path) override {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? invalid_file : fd;
  }

  // One logical write: the kernel may take a large buffer in parts.
  bool write(FileHandle file, std::span<const std::byte> bytes, std::uint32_t& written) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(static_cast<int>(file), bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    written = static_cast<std::uint32_t>(done);
    return done == bytes.size();
  }

  void close(FileHandle file) override { ::close(static_cast<int>(file)); }

  bool file_exists(const std::string& path) override { return executable_file(path); }

  int shell_open(const std::string& file, std::span<const std::string> parameters) override {
    std::vector<std::string> argv;
    if (parameters.empty()) {
      for (std::string& opener : path_candidates("xdg-open", std::getenv("PATH"))) {
        if (executable_file(opener)) {
          argv = {std::move(opener), file};
          break;
        }
      }
      if (argv.empty()) return not_started;
    } else {
      argv.push_back(file);
      argv.insert(argv.end(), parameters.begin(), parameters.end());
      // Chromium-family browsers refuse to start as root unless their sandbox is switched off;
      // an ordinary user's browser keeps it.
      if (::geteuid() == 0) argv.push_back("--no-sandbox");
    }
    return spawn_detached(argv) ? started : not_started;
  }

  void error_box(const std::string& text, const std::string& title) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  }
};

}  // namespace
}  // namespace kelvara::launcher

int main() {
  using namespace kelvara::launcher;
  PosixPlatform platform;
  // Paths are limited by PATH_MAX; the URL and the arguments go to exec
  // unbuffered.
  const Config<char> config{
      Flavor::posix,
      Capacities{4096, unbounded, unbounded},
      browser_candidates(std::getenv("KELVARA_BROWSER"), std::getenv("PATH")),
  };
  return run(platform, config);
}
