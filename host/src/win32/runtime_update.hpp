#pragma once
// When the clock moves to a newly installed web view runtime. Moving makes the web view again,
// which blanks the page for a moment: never while the user looks at it. A new version found
// while the window is hidden is taken at once; one found while it is shown waits for the
// window to be hidden (closed to the tray or hidden from the tray's menu; a minimized window
// stays where the user left it and is not hidden).
namespace tz::win32 {

class RuntimeUpdate {
public:
    // The runtime says a newer version is installed; `visible`: the window is on screen or
    // minimized. True: move now.
    bool arrived(bool visible) {
        waiting_ = visible;
        return !visible;
    }
    // The window was shown, hidden, minimized or restored. True: a version that waited is
    // taken now.
    bool visibility_changed(bool visible) {
        if (visible || !waiting_) return false;
        waiting_ = false;
        return true;
    }
    bool waiting() const { return waiting_; }

private:
    bool waiting_ = false;
};

}  // namespace tz::win32
