#pragma once
// Whether the page's settings reach the disk. The web engine keeps a change in memory when
// its data folder cannot be written, so the page cannot tell by itself: it asks the host
// (storage.status) and says so in its settings, before a change is lost.
#include <optional>
#include <string>

namespace tz {

struct StorageStatus {
    // Why changes cannot be kept ("the data folder ... cannot be written (Permission
    // denied)"), or nothing when they can or the platform cannot tell.
    std::optional<std::string> unsaved_reason;
};

}  // namespace tz
