#pragma once
#include <filesystem>
#include <string_view>

namespace tz::gtk {

// The per-user folders of the web view's data, <user data folder>/<identifier>, and of its
// cache, <user cache folder>/<identifier> (XDG_DATA_HOME and XDG_CACHE_HOME).
std::filesystem::path data_folder(std::string_view identifier);
std::filesystem::path cache_folder(std::string_view identifier);

}  // namespace tz::gtk
