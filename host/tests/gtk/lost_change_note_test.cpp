/*
 * Plays two program runs over one folder: the first notes what the disk held while a change was
 * not stored, the second is told what the disk holds at its start and says whether the change was
 * lost. Only files in the folder link the two runs.
 */
#include "gtk/storage_guard/lost_change_note.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "gtk/temporary_folder.hpp"

namespace tz::gtk {
namespace {

namespace fs = std::filesystem;

const StorageItems before{{"tzolvan-clock-settings", R"({"workTz":"Asia/Tokyo"})"}};
const StorageItems after{{"tzolvan-clock-settings", R"({"workTz":"America/Lima"})"}};

// The next start reports a noted change only when the disk still holds what it held then.
TEST(LostChangeNote, TheNextStartReportsOnlyAChangeTheDiskStillLacks) {
    struct Case {
        const char* name;
        std::vector<StorageItems> noted;  // in turn, while the program ran
        bool cleared;                     // the disk took the change before the program ended
        // An error in place of the items stands for a disk that cannot be read, and then the
        // change is reported, as nothing shows that it arrived.
        std::expected<StorageItems, int> disk_at_start;
        bool reported;
    };
    const Case cases[] = {
        {"the disk never took it", {before}, false, before, true},
        {"the last try got through as the program ended", {before}, false, after, false},
        {"noted again after another write", {before, after}, false, after, true},
        {"an earlier note is replaced", {before, after}, false, before, false},
        {"the disk took it while the program ran", {before}, true, before, false},
        {"the disk cannot be read at start", {before}, false, std::unexpected(10), true},
        {"nothing noted", {}, false, before, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryFolder temporary("tz-lost-change");
        const fs::path& folder = temporary.path();
        {
            LostChangeNote run(folder);
            // The last note counts: after {before, after}, a disk holding before is not reported,
            // one holding after is.
            for (const auto& disk : c.noted) run.note(disk);
            if (c.cleared) run.clear();
        }
        // A new object has no memory of the first run, which ended with its scope.
        LostChangeNote next_start(folder);
        EXPECT_EQ(next_start.report_last_run(c.disk_at_start), c.reported);
        EXPECT_TRUE(fs::is_empty(folder)) << "the note outlived its report";
    }
}

}  // namespace
}  // namespace tz::gtk
