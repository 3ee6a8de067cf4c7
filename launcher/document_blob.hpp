// The document carried by the POSIX launcher.
#pragma once

#include <cstddef>
#include <span>

namespace kelvara::launcher {

std::span<const std::byte> embedded_document();

}  // namespace kelvara::launcher
