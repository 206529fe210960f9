/*
 * Carries one fact from a run to the next in the name of a file: the fingerprint of what the disk
 * held when a change was not taken. The folder is the only state, listed anew on every call, so a
 * note left by an earlier run is treated like one made in this run.
 */
#include "gtk/storage_guard/lost_change_note.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/log.hpp"
#include "gtk/private_files.hpp"
#include "gtk/unique_fd.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "storage-change-not-kept-";

// The fingerprints of the notes in the folder (one, but for a run cut short while replacing).
std::vector<std::string> noted_fingerprints(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, the same as no note.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The file "storage-change-not-kept-ab12" yields "ab12".
        if (name.starts_with(prefix)) found.push_back(name.substr(prefix.size()));
    }
    return found;
}

}  // namespace

LostChangeNote::LostChangeNote(fs::path folder) : folder_(std::move(folder)) {}

void LostChangeNote::note(const StorageItems& disk) {
    const std::string fingerprint = fingerprint_of(disk);
    std::error_code error;
    for (const auto& noted : noted_fingerprints(folder_)) {
        // Repeated calls while the disk's content stays the same leave the note as it is.
        if (noted == fingerprint) return;
        fs::remove(folder_ / (std::string(prefix) + noted), error);
    }
    const fs::path file = folder_ / (std::string(prefix) + fingerprint);
    // An empty file: its name is the note.
    const UniqueFd created(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, private_file_mode));
}

void LostChangeNote::clear() {
    std::error_code error;
    for (const auto& noted : noted_fingerprints(folder_)) {
        fs::remove(folder_ / (std::string(prefix) + noted), error);
    }
}

bool LostChangeNote::report_last_run(const std::expected<StorageItems, int>& disk_now) {
    const auto noted = noted_fingerprints(folder_);
    if (noted.empty()) return false;
    // The fingerprints are already copied into noted, so the files can go before the verdict.
    clear();
    const std::optional<std::string> now =
        disk_now ? std::optional(fingerprint_of(*disk_now)) : std::nullopt;
    bool lost = false;
    // One match among several is enough. With "ab12" noted, a disk now at "ab12" means lost, one
    // at "cd34" means kept, and an unreadable one means lost.
    for (const auto& fingerprint : noted) lost = lost || !now || *now == fingerprint;
    if (lost) {
        log_line("a settings change made while the disk was full could not be kept");
    }
    return lost;
}

}  // namespace tz::gtk
