#include "gtk/private_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tz::gtk {

Result<> make_private_folders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (auto at = folder; !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // mkdir's mode passes through the umask, which may hold back the owner's bits too:
        // chmod sets exactly 0700 on what this call made.
        if (::mkdir(it->c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;  // made meanwhile by someone else: theirs
            return fail("cannot create " + it->string() + ": " + std::strerror(errno));
        }
        if (::chmod(it->c_str(), 0700) != 0) {
            return fail("cannot make " + it->string() + " private: " + std::strerror(errno));
        }
    }
    return {};
}

}  // namespace tz::gtk
