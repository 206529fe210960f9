#include "gtk/storage_guard/storage_database.hpp"

#include <sqlite3.h>

#include <glib.h>

#include <string_view>

#include <nlohmann/json.hpp>

#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

// No journal beside the database holds a part of it: the file alone is the whole database.
bool stands_alone(const fs::path& path) {
    for (const char* journal : {"-wal", "-journal"}) {
        std::error_code error;
        const auto size = fs::file_size(path.string() + journal, error);
        if (!error && size > 0) return false;
    }
    return true;
}

// SQLite proves damage only with these; anything else (a full disk, an I/O error, a lock,
// no memory) says nothing about what the file holds.
bool proves_damage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

StorageCheck failed(int code) {
    return {.state = proves_damage(code) ? StorageState::damaged : StorageState::unreadable,
            .sqlite_code = code};
}

int extended_error(sqlite3* handle) { return handle ? sqlite3_extended_errcode(handle) : SQLITE_CANTOPEN; }

class Statement {
public:
    Statement(sqlite3* handle, const char* sql) {
        result_ = handle ? sqlite3_prepare_v2(handle, sql, -1, &statement_, nullptr) : SQLITE_CANTOPEN;
        if (result_ != SQLITE_OK && handle) result_ = sqlite3_extended_errcode(handle);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return result_; }
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    int result_;
};

std::string utf16_to_utf8(const void* data, int bytes) {
    // SQLite gives no pointer at all for an empty value, which GLib refuses with a critical.
    if (data == nullptr || bytes < 2) return {};
    const GCharPtr text(g_utf16_to_utf8(static_cast<const gunichar2*>(data), bytes / 2, nullptr, nullptr, nullptr));
    return text ? text.get() : "";
}

// The page reads its record only when it parses as a JSON object; anything else shows defaults.
bool is_json_object(const std::string& text) {
    const auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    return !parsed.is_discarded() && parsed.is_object();
}

bool is_missing(const fs::path& path) {
    std::error_code error;
    // A data folder that is a file (XDG_DATA_HOME naming one) holds no database either.
    return fs::file_size(path, error) == 0 || error == std::errc::no_such_file_or_directory ||
           error == std::errc::not_a_directory;
}

}  // namespace

ReadOnlyDatabase::ReadOnlyDatabase(const fs::path& path, Sharing sharing) {
    // Nothing else writes the file and it is the whole database: reading it as it lies is exact.
    std::string name = path.string();
    if (sharing == Sharing::none && stands_alone(path)) {
        if (const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr)); uri) {
            name = std::string(uri.get()) + "?immutable=1";
        }
    }
    if (sqlite3_open_v2(name.c_str(), &handle_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(handle_);
        handle_ = nullptr;
    }
}

ReadOnlyDatabase::~ReadOnlyDatabase() { sqlite3_close_v2(handle_); }

StorageCheck check_storage_database(sqlite3* handle, const std::string& key) {
    {
        Statement check(handle, "PRAGMA integrity_check");
        if (check.prepared() != SQLITE_OK) return failed(check.prepared());
        if (sqlite3_step(check.get()) != SQLITE_ROW) return failed(extended_error(handle));
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            return {.state = StorageState::damaged, .sqlite_code = SQLITE_CORRUPT};
        }
    }
    Statement lookup(handle, "SELECT value FROM ItemTable WHERE key = ?1");
    // The schema read fine (the check passed): a database without WebKit's table holds nothing.
    if ((lookup.prepared() & 0xff) == SQLITE_ERROR) return {.state = StorageState::lacks_key};
    if (lookup.prepared() != SQLITE_OK) return failed(lookup.prepared());
    sqlite3_bind_text(lookup.get(), 1, key.c_str(), -1, SQLITE_STATIC);
    switch (sqlite3_step(lookup.get())) {
        case SQLITE_ROW: {
            const int bytes = sqlite3_column_bytes(lookup.get(), 0);
            if (bytes == 0) return {.state = StorageState::lacks_key};
            return {.state = is_json_object(utf16_to_utf8(sqlite3_column_blob(lookup.get(), 0), bytes))
                                 ? StorageState::sound
                                 : StorageState::unparsable};
        }
        case SQLITE_DONE: return {.state = StorageState::lacks_key};
        default: return failed(extended_error(handle));
    }
}

StorageCheck check_storage_database(const fs::path& path, const std::string& key, Sharing sharing) {
    if (is_missing(path)) return {.state = StorageState::missing};
    ReadOnlyDatabase database(path, sharing);
    return check_storage_database(database.get(), key);
}

std::expected<StorageItems, int> read_storage_items(const fs::path& path, Sharing sharing) {
    if (is_missing(path)) return StorageItems{};
    ReadOnlyDatabase database(path, sharing);
    Statement select(database.get(), "SELECT key, value FROM ItemTable");
    if ((select.prepared() & 0xff) == SQLITE_ERROR) return StorageItems{};  // no table yet
    if (select.prepared() != SQLITE_OK) return std::unexpected(select.prepared());
    StorageItems items;
    int step;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        const void* value = sqlite3_column_blob(select.get(), 1);
        const int bytes = sqlite3_column_bytes(select.get(), 1);
        if (key) items[key] = utf16_to_utf8(value, bytes);
    }
    if (step != SQLITE_DONE) return std::unexpected(extended_error(database.get()));
    return items;
}

}  // namespace tz::gtk
