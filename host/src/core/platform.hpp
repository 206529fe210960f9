#pragma once
#include <memory>

#include "core/shell.hpp"

namespace tz {

// The shell of the platform this executable was built for.
std::unique_ptr<ShellBackend> make_platform_shell();

}  // namespace tz
