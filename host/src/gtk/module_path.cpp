/*
 * Reads the kernel's /proc/self/exe link, so the answer depends on neither argv nor the working
 * directory.
 */
#include "gtk/module_path.hpp"

namespace tz::gtk {

Result<std::filesystem::path> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail("cannot find this program's own file: " + error.message());
    return path;
}

}  // namespace tz::gtk
