// Release number of the application, shared by the core, the CLI and the launcher.
#pragma once

namespace kelvara {
inline constexpr const char* kVersion = "2.1.3";
}
