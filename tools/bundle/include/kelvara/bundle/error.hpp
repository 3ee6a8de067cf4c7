// The bundler's one failure type: a message that names the module and/or file at fault.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvara::bundle {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kelvara::bundle
