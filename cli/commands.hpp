// The commands of kelvara-cli; each writes its answer to stdout.
#pragma once

#include <ostream>
#include <string>

#include "args.hpp"

namespace kelvara::cli {

// The environment cannot answer (no zone data): reported as one line on stderr, exit 1.
struct Unavailable {
  std::string message;
};

void printUsage(std::ostream& out);

void printVersion();

// The prayer times of each requested day; throws Unavailable when the city's zone has no data.
void printTimes(const TimesRequest& request);

}  // namespace kelvara::cli
