#include "gtk/storage_guard/data_folder_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "gtk/unique_fd.hpp"

namespace tz::gtk {

std::optional<std::string> why_unwritable(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    // A file made and removed again: the folder's mode alone does not say (root, ACLs,
    // a read-only mount).
    const UniqueFd probe(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (probe) return std::nullopt;
    if (errno != EOPNOTSUPP && errno != EISDIR) return std::strerror(errno);
    // a file system without unnamed files: a named one
    const auto path = folder / ".write-check";
    const UniqueFd named(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!named) return std::strerror(errno);
    ::unlink(path.c_str());
    return std::nullopt;
}

}  // namespace tz::gtk
