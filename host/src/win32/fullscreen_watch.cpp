#include "win32/fullscreen_watch.hpp"

#include <shellapi.h>

#include <string>

namespace tz::win32 {
namespace {

APPBARDATA app_bar_of(HWND window) {
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    bar.hWnd = window;
    bar.uCallbackMessage = FullscreenWatch::message;
    return bar;
}

// The window in front covers the whole of the widget's monitor (a film, a game, a slide show).
bool front_window_fills_monitor_of(HWND widget) {
    HWND front = GetForegroundWindow();
    if (!front || front == widget || front == GetDesktopWindow() || front == GetShellWindow()) return false;
    HMONITOR monitor = MonitorFromWindow(widget, MONITOR_DEFAULTTONEAREST);
    if (MonitorFromWindow(front, MONITOR_DEFAULTTONULL) != monitor) return false;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT area{};
    if (!GetMonitorInfoW(monitor, &info) || !GetWindowRect(front, &area)) return false;
    return area.left <= info.rcMonitor.left && area.top <= info.rcMonitor.top &&
           area.right >= info.rcMonitor.right && area.bottom >= info.rcMonitor.bottom;
}

}  // namespace

Result<std::unique_ptr<FullscreenWatch>> FullscreenWatch::start(HWND window) {
    APPBARDATA bar = app_bar_of(window);
    if (!SHAppBarMessage(ABM_NEW, &bar)) {
        return fail("cannot hear of full-screen applications: the shell refused the app bar");
    }
    return std::unique_ptr<FullscreenWatch>(new FullscreenWatch(window));
}

FullscreenWatch::~FullscreenWatch() {
    APPBARDATA bar = app_bar_of(window_);
    SHAppBarMessage(ABM_REMOVE, &bar);
}

std::optional<bool> FullscreenWatch::covered_by(WPARAM notification, LPARAM opening) const {
    if (notification != ABN_FULLSCREENAPP) return std::nullopt;
    // The shell says so for each monitor's app bars; the window in front tells whose it is.
    return opening != 0 && front_window_fills_monitor_of(window_);
}

bool FullscreenWatch::covered_now() const { return front_window_fills_monitor_of(window_); }

}  // namespace tz::win32
