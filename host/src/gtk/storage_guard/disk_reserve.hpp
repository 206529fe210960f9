#pragma once
// Room on the disk kept for the page's storage. WebKit cannot read the page's local storage
// on a full disk: SQLite needs room for the shared-memory index of a database in WAL mode
// before it reads anything, and the page then starts with the defaults. The host holds a
// file of this room in its data folder; started on a full disk it gives the room back so the
// stored settings can be read (and changes written), and takes it again once there is room.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace tz::gtk {

// The bytes free for an ordinary user on the disk holding `folder`; none when unknown.
using FreeSpace = std::function<std::optional<std::uintmax_t>(const std::filesystem::path& folder)>;
std::optional<std::uintmax_t> free_space_on_disk(const std::filesystem::path& folder);

class DiskReserve {
public:
    // Room for the index (32 KiB) and a good number of writes before SQLite's next checkpoint.
    static constexpr std::uintmax_t default_size = 1024 * 1024;
    // Less free than this and WebKit may fail to open or write the storage: the disk is full.
    static constexpr std::uintmax_t default_low_water = 256 * 1024;

    explicit DiskReserve(std::filesystem::path file, FreeSpace free_space = free_space_on_disk,
                         std::uintmax_t size = default_size,
                         std::uintmax_t low_water = default_low_water);

    // Whether the disk is full: less free than the low-water mark (unknown counts as not full).
    bool disk_full() const;

    // At start: gives the reserve's room back when the disk is full, with one line on stderr.
    // Returns whether it did.
    bool release_if_disk_full();

    // Takes the reserve, unless held, when the disk has room for it and the low-water room
    // beside it, so that taking it never fills the disk. Returns whether it is held.
    bool take_if_room();

    bool held() const;

private:
    std::filesystem::path file_;
    FreeSpace free_space_;
    std::uintmax_t size_;
    std::uintmax_t low_water_;
};

}  // namespace tz::gtk
