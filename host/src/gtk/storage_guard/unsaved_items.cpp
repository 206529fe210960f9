#include "gtk/storage_guard/unsaved_items.hpp"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace tz::gtk {

using nlohmann::json;

std::string_view storage_items_script() {
    return R"js(JSON.stringify(Object.fromEntries(
  Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i))
    .map((key) => [key, localStorage.getItem(key)]))))js";
}

std::optional<StorageItems> parse_storage_items(std::string_view json_text) {
    const json parsed = json::parse(json_text, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    StorageItems items;
    for (const auto& [key, value] : parsed.items()) {
        if (!value.is_string()) return std::nullopt;
        items[key] = value.get<std::string>();
    }
    return items;
}

std::string store_again_script(const std::vector<std::string>& keys) {
    // WebKit sends nothing for a value set to what the page already holds: removing it first
    // makes both steps real writes, which WebKit commits together or not at all.
    return "for (const key of " + json(keys).dump() + R"js() {
  const value = localStorage.getItem(key);
  if (value !== null) {
    localStorage.removeItem(key);
    localStorage.setItem(key, value);
  }
}
true)js";
}

std::string fingerprint_of(const StorageItems& items) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    auto add = [&hash](std::string_view text) {
        for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        hash = (hash ^ 0xffu) * 0x100000001b3u;  // an end mark: "ab","c" is not "a","bc"
    };
    for (const auto& [key, value] : items) {
        add(key);
        add(value);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::vector<std::string> UnsavedItems::compare(const StorageItems& page, const StorageItems& disk) {
    // Only items the page holds: one it lacks may never have been read (WebKit could not
    // open its storage at start), and storing "nothing" would delete it from the disk.
    std::map<std::string, std::optional<std::string>> differing;
    for (const auto& [key, value] : page) {
        const auto on_disk = disk.find(key);
        if (on_disk == disk.end()) {
            differing[key] = std::nullopt;
        } else if (on_disk->second != value) {
            differing[key] = on_disk->second;
        }
    }
    std::vector<std::string> not_taken;
    for (const auto& [key, disk_value] : differing) {
        const auto before = differing_.find(key);
        if (before != differing_.end() && before->second == disk_value) not_taken.push_back(key);
    }
    differing_ = std::move(differing);
    return not_taken;
}

}  // namespace tz::gtk
