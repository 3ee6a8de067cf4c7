// bundle: command-line entry point of the document bundler.
#include <iostream>
#include <string>
#include <vector>

#include "kelvara/bundle/bundle.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kelvara::bundle::run(args, std::cout, std::cerr);
}
