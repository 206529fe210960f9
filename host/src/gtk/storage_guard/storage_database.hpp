#pragma once
// Reading WebKit's local-storage database of the page (SQLite: one table of keys as text and
// values as UTF-16 blobs) without writing to it, and telling a damaged database from one that
// cannot be read just now.
#include <expected>
#include <filesystem>
#include <string>

#include "gtk/storage_guard/storage_items.hpp"

struct sqlite3;

namespace tz::gtk {

// Who else may have the database open while the host reads it.
enum class Sharing {
    none,      // at start, before the web view exists
    web_view,  // while WebKit's network process may be writing to it
};

enum class StorageState {
    sound,       // it reads, passes SQLite's integrity check and holds the key with a record
                 // that parses as a JSON object
    missing,     // no database, or an empty file
    lacks_key,   // it reads and is intact, but holds no value for the key
    unparsable,  // it reads and is intact, but the key's record does not parse as the page's
                 // JSON object: the page would show the defaults
    damaged,     // SQLite proves it damaged: not a database, or it fails the integrity check
    unreadable,  // it cannot be read now (a full disk, another I/O error, a lock): no verdict
};

struct StorageCheck {
    StorageState state;
    int sqlite_code = 0;  // why it is unreadable or damaged: SQLite's (extended) result code
};

// A read-only connection. With Sharing::none and no journal beside the file holding part of
// the database, it reads the file as it lies on disk (SQLite's `immutable`), creating no
// shared-memory index or write-ahead log: a database in WAL mode otherwise needs room for
// the index before it can be read at all, which a full disk refuses.
class ReadOnlyDatabase {
public:
    ReadOnlyDatabase(const std::filesystem::path& path, Sharing sharing);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    sqlite3* get() const { return handle_; }

private:
    sqlite3* handle_ = nullptr;
};

// What the database holds: its state for a page that needs `key`. Reads `handle` only.
StorageCheck check_storage_database(sqlite3* handle, const std::string& key);

// The same for the database file at `path`; a missing or empty file is `missing`.
StorageCheck check_storage_database(const std::filesystem::path& path, const std::string& key,
                                    Sharing sharing);

// Every item in the database at `path`; SQLite's result code when it cannot be read. A
// missing database holds no items.
std::expected<StorageItems, int> read_storage_items(const std::filesystem::path& path,
                                                    Sharing sharing);

}  // namespace tz::gtk
