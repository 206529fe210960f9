#pragma once
// The page's local-storage items that did not reach the disk. When the disk is full WebKit
// fails to commit what the page stores, keeps the new value in memory and never tries again:
// the page goes on showing the change, the next start would not. The host compares what the
// page holds with the database on disk, follows the differences from one comparison to the
// next, and has the page store again what the disk did not take.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gtk/storage_guard/storage_items.hpp"

namespace tz::gtk {

// A script for the page's document that answers its local-storage items as JSON text (one
// object, key to value).
std::string_view storage_items_script();

// The items in the script's answer; none when the text is not such an object.
std::optional<StorageItems> parse_storage_items(std::string_view json_text);

// A script that stores the items of `keys` again with the values the page holds now, so that
// WebKit writes them anew.
std::string store_again_script(const std::vector<std::string>& keys);

// A short text that differs, but for a rare collision, whenever the items do: 16 hex digits
// of FNV-1a over each key and value.
std::string fingerprint_of(const StorageItems& items);

class UnsavedItems {
public:
    // Compares the items the page holds with the disk's. Returns the keys that the disk did
    // not take: those that already differed at the last comparison while the disk's value
    // stayed the same. A key that differs for the first time may only be on its way to the
    // disk. Items only the disk holds are left alone.
    std::vector<std::string> compare(const StorageItems& page, const StorageItems& disk);

    // Some key differed at the last comparison.
    bool any() const { return !differing_.empty(); }

private:
    std::map<std::string, std::optional<std::string>> differing_;  // key -> the disk's value then
};

}  // namespace tz::gtk
