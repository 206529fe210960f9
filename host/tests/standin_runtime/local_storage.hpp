#pragma once
// The stand-in's local storage: what the page would keep in localStorage, held in memory and
// committed to one file in the user data folder the host chose, as a browser commits its
// storage later and at shutdown rather than on every write. Committed when the browser process
// shuts down in order (browser_process.hpp), never merely because the host process ends.
#include <filesystem>
#include <optional>
#include <string>

namespace standin {

// Opens (and reads) the storage of the given user data folder; an empty path keeps nothing.
void open_local_storage(const std::filesystem::path& user_data_folder);

void set_local_item(const std::string& key, const std::string& value);
std::optional<std::string> local_item(const std::string& key);

// Writes what was set since the last commit to the file (write to a new file, then rename).
void commit_local_storage();

}  // namespace standin
