#pragma once
// Whether the page's settings can reach the disk: WebKit keeps a change in memory when its
// data folder cannot be written, and the change is gone at the next start without a word.
#include <filesystem>
#include <optional>
#include <string>

namespace tz::gtk {

// Why nothing can be written into `folder` (made if missing), or nothing when it can.
std::optional<std::string> why_unwritable(const std::filesystem::path& folder);

}  // namespace tz::gtk
