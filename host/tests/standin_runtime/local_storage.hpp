#pragma once
// The stand-in's local storage: what the page would keep in localStorage, held in memory and
// committed to one file in the user data folder the host chose, as a browser commits its
// storage later and at shutdown rather than on every write. Staged when the last web view
// closes and committed by the browser process when it has shut down in order
// (browser_process.hpp), never merely because the host process ends.
#include <filesystem>
#include <optional>
#include <string>

namespace standin {

// Opens (and reads) the storage of the given user data folder; an empty path keeps nothing.
void open_local_storage(const std::filesystem::path& user_data_folder);

void set_local_item(const std::string& key, const std::string& value);
std::optional<std::string> local_item(const std::string& key);

// The file that holds the committed storage; empty when nothing is kept.
std::filesystem::path local_storage_file();
// Writes what was set since the last commit beside that file (FILE.new), for the browser
// process to put in its place when it ends in order.
void stage_local_storage();

}  // namespace standin
