// kelvara-cli: the core's computations from the command line.
#include <iostream>
#include <string>

#include "kelvara/version.hpp"

namespace {
int usage(std::ostream& out, int code) {
  out << "usage: kelvara-cli version\n";
  return code;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage(std::cerr, 2);
  const std::string cmd = argv[1];
  if (cmd == "version") {
    std::cout << kelvara::kVersion << "\n";
    return 0;
  }
  if (cmd == "help" || cmd == "--help" || cmd == "-h") return usage(std::cout, 0);
  std::cerr << "kelvara-cli: unknown command '" << cmd << "'\n";
  return usage(std::cerr, 2);
}
