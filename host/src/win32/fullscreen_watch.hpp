#pragma once
// The system's word that a full-screen application opens or closes in front: the window
// registers as an app bar that claims no room (SHAppBarMessage ABM_NEW), so the shell sends it
// ABN_FULLSCREENAPP on `message`. Removed (ABM_REMOVE) when the watch ends.
#include <windows.h>

#include <memory>
#include <optional>

#include "core/result.hpp"

namespace tz::win32 {

class FullscreenWatch {
public:
    static constexpr UINT message = WM_APP + 4;

    static Result<std::unique_ptr<FullscreenWatch>> start(HWND window);
    ~FullscreenWatch();
    FullscreenWatch(const FullscreenWatch&) = delete;
    FullscreenWatch& operator=(const FullscreenWatch&) = delete;

    // For a `message`: whether a full-screen window is now in front on the window's monitor;
    // nothing for the app bar's other notifications.
    std::optional<bool> covered_by(WPARAM notification, LPARAM opening) const;
    // Whether the window in front is full screen on the window's monitor now.
    bool covered_now() const;

private:
    explicit FullscreenWatch(HWND window) : window_(window) {}
    HWND window_;
};

}  // namespace tz::win32
