#pragma once
// A note in the data folder that the page holds a change the disk did not take, for the next
// start to report. A full disk takes no data, but it still takes a new empty file: the note
// is a name only, and the name carries a fingerprint of what the disk held when the change
// was noted. The next start reports the change as lost only when the disk still holds just
// that: a write that got through after the note (the host's last try, as the program ended)
// means the change was kept.
#include <expected>
#include <filesystem>

#include "gtk/storage_guard/unsaved_items.hpp"

namespace tz::gtk {

class LostChangeNote {
public:
    explicit LostChangeNote(std::filesystem::path folder);

    // Notes the change against what the disk holds now, replacing an earlier note.
    void note(const StorageItems& disk);
    void clear();

    // At start: whether the last run noted a change that the disk, read now, bears out (a
    // disk that cannot be read bears it out). Writes one line on stderr when it does, and
    // removes the note either way.
    bool report_last_run(const std::expected<StorageItems, int>& disk_now);

private:
    std::filesystem::path folder_;
};

}  // namespace tz::gtk
