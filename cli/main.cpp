// kelvara-cli: the core's computations from the command line.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "args.hpp"
#include "commands.hpp"

int main(int argc, char** argv) {
  using namespace kelvara::cli;
  if (argc < 2) {
    printUsage(std::cerr);
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "version") {
    printVersion();
    return 0;
  }
  if (cmd == "help" || cmd == "--help" || cmd == "-h") {
    printUsage(std::cout);
    return 0;
  }
  if (cmd != "times") {
    std::cerr << "kelvara-cli: unknown command " << shown(cmd) << " (see kelvara-cli help)\n";
    return 2;
  }
  try {
    printTimes(parseTimes(std::vector<std::string_view>(argv + 2, argv + argc)));
    return 0;
  } catch (const BadInput& e) {
    std::cerr << "kelvara-cli times: " << e.message << "\n";
    return 2;
  } catch (const Unavailable& e) {
    std::cerr << "kelvara-cli times: " << e.message << "\n";
    return 1;
  }
}
