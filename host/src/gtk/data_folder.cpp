/*
 * Joins the identifier to GLib's per-user base folders; this only builds the paths and creates
 * nothing on disk.
 */
#include "gtk/data_folder.hpp"

#include <glib.h>

namespace tz::gtk {

std::filesystem::path data_folder(std::string_view identifier) {
    return std::filesystem::path(g_get_user_data_dir()) / identifier;
}

std::filesystem::path cache_folder(std::string_view identifier) {
    return std::filesystem::path(g_get_user_cache_dir()) / identifier;
}

}  // namespace tz::gtk
