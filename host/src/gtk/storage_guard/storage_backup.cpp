#include "gtk/storage_guard/storage_backup.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "core/log.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/private_files.hpp"
#include "gtk/unique_fd.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

// How long the database must stay unchanged before a copy is taken: a slider drag writes
// on every step, and one copy after it is enough.
constexpr guint quiet_ms = 3000;

// A new database file that the backup fills; closed at the end of its scope.
class WritableDatabase {
public:
    explicit WritableDatabase(const fs::path& path) {
        // SQLite would make the file with 0644 less the umask: it is made private first.
        const UniqueFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, private_file_mode));
        if (!made || ::fchmod(made.get(), private_file_mode) != 0) return;
        if (sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(handle_);
            handle_ = nullptr;
        }
    }
    ~WritableDatabase() { sqlite3_close_v2(handle_); }
    WritableDatabase(const WritableDatabase&) = delete;
    WritableDatabase& operator=(const WritableDatabase&) = delete;

    sqlite3* get() const { return handle_; }

private:
    sqlite3* handle_ = nullptr;
};

bool sync_path(const fs::path& path, int flags) {
    const UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC));
    return fd && ::fsync(fd.get()) == 0;
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Copies `from` into a new file beside `to`, checks the copy, syncs it and renames it over
// `to`: a reader of `to` sees the old good file or the new good one, never a part of either.
bool copy_sound(const fs::path& from, Sharing sharing, const fs::path& to, const std::string& key) {
    std::error_code error;
    (void)make_private_folders(to.parent_path());  // a folder it cannot make fails the copy below
    const fs::path temporary = to.string() + ".new";
    remove_quietly(temporary);
    bool good = false;
    {
        ReadOnlyDatabase source(from, sharing);
        WritableDatabase copy(temporary);
        if (source.get() && copy.get()) {
            sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
            good = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            if (backup) good = sqlite3_backup_finish(backup) == SQLITE_OK && good;
            // one self-contained file, whatever journal the source keeps
            good = good && sqlite3_exec(copy.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr,
                                        nullptr) == SQLITE_OK;
            good = good && check_storage_database(copy.get(), key).state == StorageState::sound;
        }
    }
    good = good && sync_path(temporary, O_RDONLY);
    if (good) {
        fs::rename(temporary, to, error);
        good = !error;
    }
    if (!good) {
        remove_quietly(temporary);
        return false;
    }
    sync_path(to.parent_path(), O_RDONLY | O_DIRECTORY);
    return true;
}

const char* describe(StorageState state) {
    switch (state) {
        case StorageState::missing: return "was missing";
        case StorageState::lacks_key: return "had lost the settings";
        case StorageState::unparsable: return "held a settings record that does not parse";
        case StorageState::damaged: return "was damaged";
        case StorageState::unreadable: return "cannot be read now";
        case StorageState::sound: break;
    }
    return "was sound";
}

}  // namespace

StorageFiles StorageFiles::in(const fs::path& data_folder, const std::string& origin_file_name,
                              const std::string& required_key) {
    return {.database = data_folder / "localstorage" / origin_file_name,
            .backup = data_folder / "last-good-storage" / origin_file_name,
            .required_key = required_key};
}

StorageCheck check_storage(const StorageFiles& files, Sharing sharing) {
    return check_storage_database(files.database, files.required_key, sharing);
}

bool take_storage_backup(const StorageFiles& files, Sharing sharing) {
    return check_storage(files, sharing).state == StorageState::sound &&
           copy_sound(files.database, sharing, files.backup, files.required_key);
}

void restore_or_back_up_storage(const StorageFiles& files) {
    const StorageCheck check = check_storage(files, Sharing::none);
    switch (check.state) {
        case StorageState::sound:
            take_storage_backup(files, Sharing::none);
            return;
        case StorageState::unreadable:
            // Not a sign of damage: WebKit may well read it, and the copy must not replace it.
            log_line("the page's storage cannot be read now (%s); left as it is",
                     sqlite3_errstr(check.sqlite_code));
            return;
        default: break;
    }
    if (check_storage_database(files.backup, files.required_key, Sharing::none).state !=
        StorageState::sound) {
        if (check.state == StorageState::damaged || check.state == StorageState::unparsable) {
            log_line("the page's storage %s and there is no good copy to restore",
                     describe(check.state));
        }
        return;
    }
    // The damaged files stay beside it for a look; their journal would only confuse SQLite.
    std::error_code error;
    if (check.state != StorageState::missing) {
        fs::rename(files.database, files.database.string() + ".damaged", error);
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        remove_quietly(files.database.string() + suffix);
    }
    if (copy_sound(files.backup, Sharing::none, files.database, files.required_key)) {
        log_line("the page's storage %s; restored its last good copy",
                 describe(check.state));
    } else {
        log_line("the page's storage %s and restoring its last good copy failed",
                 describe(check.state));
    }
}

StorageBackupWatch::StorageBackupWatch(StorageFiles files) : files_(std::move(files)) {
    (void)make_private_folders(files_.database.parent_path());  // unwatched if it cannot be made
    const GObjectPtr<GFile> folder(g_file_new_for_path(files_.database.parent_path().c_str()));
    monitor_.reset(g_file_monitor_directory(folder.get(), G_FILE_MONITOR_NONE, nullptr, nullptr));
    if (monitor_) g_signal_connect(monitor_.get(), "changed", G_CALLBACK(on_changed), this);
}

StorageBackupWatch::~StorageBackupWatch() {
    if (monitor_) g_signal_handlers_disconnect_by_data(monitor_.get(), this);
}

void StorageBackupWatch::on_changed(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent,
                                    gpointer self) {
    auto* watch = static_cast<StorageBackupWatch*>(self);
    const GCharPtr basename(g_file_get_basename(file));
    const char* name = basename.get();
    // The database and its journals change only by writes; the shared-memory index changes
    // on reads too, ours included, so it does not count.
    const std::string database = watch->files_.database.filename().string();
    const bool ours = name && (database == name || database + "-wal" == name ||
                               database + "-journal" == name);
    if (!ours) return;
    watch->pending_.reset(g_timeout_add(quiet_ms, on_quiet, watch));
}

gboolean StorageBackupWatch::on_quiet(gpointer self) {
    auto* watch = static_cast<StorageBackupWatch*>(self);
    static_cast<void>(watch->pending_.release());  // it ends as it returns
    // a database that is not sound leaves the copy as it was
    take_storage_backup(watch->files_, Sharing::web_view);
    return G_SOURCE_REMOVE;
}

}  // namespace tz::gtk
