#pragma once
// Folders and files the program makes for the user alone: folders 0700 and files 0600,
// whatever the umask, so no other user of the machine can read or replace what is in them.
#include <filesystem>

#include "core/result.hpp"

namespace tz::gtk {

// Makes `folder` and each missing folder above it with mode 0700; folders that exist keep
// theirs (the user may have chosen them).
Result<> make_private_folders(const std::filesystem::path& folder);

// The mode of the files the program writes.
inline constexpr int private_file_mode = 0600;

}  // namespace tz::gtk
