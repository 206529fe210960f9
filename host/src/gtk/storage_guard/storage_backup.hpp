#pragma once
// A last-known-good copy of the page's local storage. WebKit replaces a garbled or truncated
// storage database with an empty one, and the user's settings would be gone. The host keeps
// a copy taken only from a sound database that holds the settings, and puts it back before
// the web view opens its storage when the database is missing, proven damaged, lost the
// settings or holds a record that the page cannot read (it does not parse as a JSON object); never when it merely cannot be read now (a full disk, an I/O error: WebKit
// leaves the database alone then, and disk_reserve.hpp gives it room to read it).
#include <filesystem>
#include <string>

#include <gio/gio.h>

#include "gtk/gobject_ptr.hpp"
#include "gtk/storage_guard/storage_database.hpp"

namespace tz::gtk {

struct StorageFiles {
    std::filesystem::path database;  // WebKit's local storage of the page's origin
    std::filesystem::path backup;    // the last good copy
    std::string required_key;        // a sound database for the page holds this key

    // Where WebKit keeps the local storage of `origin_file_name` under its data folder.
    static StorageFiles in(const std::filesystem::path& data_folder,
                           const std::string& origin_file_name, const std::string& required_key);
};

// Checks the database read-only: it reads, passes SQLite's integrity check and holds the key
// with a record that parses as a JSON object.
StorageCheck check_storage(const StorageFiles& files, Sharing sharing);

// Copies a sound database over the backup (a new file, synced, then renamed into place).
// Returns false, leaving the backup as it was, when the database is not sound or the copy
// cannot be written (a full disk).
bool take_storage_backup(const StorageFiles& files, Sharing sharing);

// At start, before the web view exists: puts the backup back when the database is missing,
// damaged, lacks the settings or holds a record that does not parse, and the backup is sound; leaves a database that cannot be
// read now as it is; else refreshes the backup from the sound database. Writes one line when
// it restores, cannot restore, or cannot read.
void restore_or_back_up_storage(const StorageFiles& files);

// While the program runs: takes a new backup a few seconds after the database last changed,
// so the copy holds the user's latest settings.
class StorageBackupWatch {
public:
    explicit StorageBackupWatch(StorageFiles files);
    ~StorageBackupWatch();
    StorageBackupWatch(const StorageBackupWatch&) = delete;
    StorageBackupWatch& operator=(const StorageBackupWatch&) = delete;

private:
    static void on_changed(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent, gpointer self);
    static gboolean on_quiet(gpointer self);

    StorageFiles files_;
    GObjectPtr<GFileMonitor> monitor_;
    SourceId pending_;
};

}  // namespace tz::gtk
