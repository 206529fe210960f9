#include "gtk/storage_guard/disk_reserve.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <utility>

#include "core/log.hpp"
#include "gtk/private_files.hpp"
#include "gtk/unique_fd.hpp"

namespace tz::gtk {

namespace fs = std::filesystem;

std::optional<std::uintmax_t> free_space_on_disk(const fs::path& folder) {
    // A folder not made yet lies on the disk of its nearest existing parent.
    fs::path existing = folder;
    std::error_code error;
    while (!fs::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    const fs::space_info space = fs::space(existing, error);
    if (error) return std::nullopt;
    return space.available;
}

DiskReserve::DiskReserve(fs::path file, FreeSpace free_space, std::uintmax_t size,
                         std::uintmax_t low_water)
    : file_(std::move(file)), free_space_(std::move(free_space)), size_(size), low_water_(low_water) {}

bool DiskReserve::disk_full() const {
    const auto available = free_space_(file_.parent_path());
    return available && *available < low_water_;
}

bool DiskReserve::held() const {
    std::error_code error;
    const auto size = fs::file_size(file_, error);
    return !error && size >= size_;
}

bool DiskReserve::release_if_disk_full() {
    std::error_code error;
    const auto size = fs::file_size(file_, error);
    if (error || !disk_full() || !fs::remove(file_, error)) return false;
    log_line("the disk is full; gave back the %ju KiB held in reserve so that "
             "the settings can be read and kept",
             size / 1024);
    return true;
}

bool DiskReserve::take_if_room() {
    if (held()) return true;
    std::error_code error;
    (void)make_private_folders(file_.parent_path());  // a folder it cannot make leaves no room either
    const auto available = free_space_(file_.parent_path());
    const auto part_held = fs::file_size(file_, error);
    if (!available || *available + (error ? 0 : part_held) < size_ + low_water_) return false;
    const UniqueFd fd(::open(file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, private_file_mode));
    if (!fd) return false;
    // Blocks really allocated, not a sparse file: the room must exist to be given back.
    const bool taken = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(size_)) == 0;
    if (!taken) fs::remove(file_, error);  // a part of it would only hold room to no purpose
    return taken;
}

}  // namespace tz::gtk
