/*
 * Keeps the page's items in one in-memory map behind a mutex, read from a JSON file when a user
 * data folder is opened and written to a sibling file when staged. Opening discards what the map
 * held, so it has to come before the writes that are meant to last. Staging leaves the committed
 * file itself untouched.
 */
#include "local_storage.hpp"

#include <windows.h>

#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

namespace standin {
namespace {

struct Storage {
    std::filesystem::path file;
    std::map<std::string, std::string> items;
    // Set by a write, even of an equal value, and cleared once a staged file has been flushed.
    bool dirty = false;
};

Storage& storage() {
    static Storage instance;
    return instance;
}

// The page writes on the host's UI thread, and the test's commands read from it too.
std::mutex storage_lock;

}  // namespace

void open_local_storage(const std::filesystem::path& user_data_folder) {
    std::lock_guard guard(storage_lock);
    Storage& s = storage();
    s = Storage{};
    if (user_data_folder.empty()) return;
    s.file = user_data_folder / L"EBWebView" / L"Default" / L"standin-local-storage.json";
    std::ifstream in(s.file, std::ios::binary);
    if (!in) return;
    // Parsed without exceptions: broken content gives a discarded value, which is no object, so
    // the storage starts empty.
    const auto stored = nlohmann::json::parse(in, nullptr, false);
    if (stored.is_object()) {
        for (const auto& [key, value] : stored.items()) {
            if (value.is_string()) s.items[key] = value.get<std::string>();
        }
    }
}

void set_local_item(const std::string& key, const std::string& value) {
    std::lock_guard guard(storage_lock);
    storage().items[key] = value;
    storage().dirty = true;
}

std::optional<std::string> local_item(const std::string& key) {
    std::lock_guard guard(storage_lock);
    const auto found = storage().items.find(key);
    if (found == storage().items.end()) return std::nullopt;
    return found->second;
}

std::filesystem::path local_storage_file() {
    std::lock_guard guard(storage_lock);
    return storage().file;
}

void stage_local_storage() {
    std::lock_guard guard(storage_lock);
    Storage& s = storage();
    if (s.file.empty()) return;
    const std::filesystem::path staged = s.file.wstring() + L".new";
    std::error_code ignored;
    if (!s.dirty) {
        // Left by a host that ended without waiting: never to be committed now.
        std::filesystem::remove(staged, ignored);
        return;
    }
    std::filesystem::create_directories(s.file.parent_path(), ignored);
    std::ofstream out(staged, std::ios::binary | std::ios::trunc);
    out << nlohmann::json(s.items).dump();
    // After a failed write the storage stays dirty, so the next staging tries again.
    if (out.flush()) s.dirty = false;
}

}  // namespace standin
