#pragma once
#include <filesystem>

#include "core/result.hpp"

namespace tz::gtk {

// The full path of this process's executable.
Result<std::filesystem::path> running_executable();

}  // namespace tz::gtk
