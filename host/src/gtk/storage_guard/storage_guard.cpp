/*
 * Prepares the page's storage before a web view opens it, then keeps watch once a page exists. The
 * constructor sees to disk room first, so that the reads and a possible restore after it have
 * space. The reserve and the lost-change note wait here until watch_page moves both into the
 * full-disk watch.
 */
#include "gtk/storage_guard/storage_guard.hpp"

#include <string>

#include "core/assets.hpp"
#include "core/log.hpp"
#include "gtk/private_files.hpp"
#include "gtk/storage_guard/data_folder_check.hpp"
#include "gtk/storage_guard/full_disk_watch.hpp"
#include "gtk/storage_guard/storage_database.hpp"

namespace tz::gtk {

StorageGuard::StorageGuard(const std::filesystem::path& data_folder, StorageStatus& status)
    : files_(StorageFiles::in(data_folder, std::string(page_scheme) + "_localhost_0.localstorage",
                              std::string(settings_key))) {
    // Ours alone, before WebKit makes it with the umask's modes. A folder that cannot be made
    // shows where the storage is read and kept.
    (void)make_private_folders(data_folder);
    if (const auto why = why_unwritable(data_folder)) {
        log_line("settings cannot be saved: the data folder %s cannot be written (%s)",
                 data_folder.c_str(), why->c_str());
        status.unsaved_reason = "the data folder cannot be written (" + *why + ")";
    }
    reserve_.emplace(data_folder / "storage-reserve");
    if (!reserve_->release_if_disk_full()) reserve_->take_if_room();
    lost_change_.emplace(data_folder);
    // Must read the items before the next call, which may put the backup in the database's place.
    lost_change_->report_last_run(read_storage_items(files_.database, Sharing::none));
    restore_or_back_up_storage(files_);
    backup_watch_ = std::make_unique<StorageBackupWatch>(files_);
}

// Defined here because unique_ptr needs the complete FullDiskWatch to delete it.
StorageGuard::~StorageGuard() = default;

void StorageGuard::watch_page(WebKitWebView* view) {
    if (full_disk_watch_ || !reserve_ || !lost_change_) return;  // one page, watched once
    full_disk_watch_ =
        std::make_unique<FullDiskWatch>(view, files_, std::move(*reserve_), std::move(*lost_change_));
    // A moved-from optional still counts as filled, so both are emptied explicitly.
    reserve_.reset();
    lost_change_.reset();
}

}  // namespace tz::gtk
