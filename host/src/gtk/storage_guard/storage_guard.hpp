#pragma once
// What keeps the page's settings from being lost on this system: a private data folder, a
// last good copy of the page's storage, a reserve of room on the disk, a note of changes the
// disk did not take, and a watch that stores them again once there is room.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/storage_status.hpp"
#include "gtk/storage_guard/disk_reserve.hpp"
#include "gtk/storage_guard/storage_backup.hpp"
#include "gtk/storage_guard/lost_change_note.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tz::gtk {

class FullDiskWatch;

// The local-storage key under which the page keeps its settings record: a sound database
// holds it.
inline constexpr std::string_view settings_key = "tzolvan-clock-settings";

class StorageGuard {
public:
    // Made before the web view opens the page's storage in `data_folder`: a damaged database
    // is restored from its copy, a full disk gets the reserve's room back, and a change the
    // last run could not keep is reported. `status` says whether settings reach the disk.
    StorageGuard(const std::filesystem::path& data_folder, StorageStatus& status);
    ~StorageGuard();
    StorageGuard(const StorageGuard&) = delete;
    StorageGuard& operator=(const StorageGuard&) = delete;

    // From here on, what the disk does not take is compared with what `view` holds.
    void watch_page(WebKitWebView* view);

private:
    StorageFiles files_;
    // handed to the full-disk watch once there is a page
    std::optional<DiskReserve> reserve_;
    std::optional<LostChangeNote> lost_change_;
    std::unique_ptr<StorageBackupWatch> backup_watch_;
    std::unique_ptr<FullDiskWatch> full_disk_watch_;
};

}  // namespace tz::gtk
