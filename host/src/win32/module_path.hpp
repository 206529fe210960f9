#pragma once
#include <filesystem>

#include "core/result.hpp"

namespace tz::win32 {

// The full path of this process's executable, however long.
Result<std::filesystem::path> running_executable();

}  // namespace tz::win32
