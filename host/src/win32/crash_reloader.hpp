#pragma once
// Keeps the page alive: when one of the web view's processes fails, the clock would freeze or
// vanish. The reloader loads the page again (or, when the browser process took the whole web
// view with it, makes the web view again) after the pause core/reload_backoff.hpp gives, and
// gives up after a few quick failures in a row, until the window is asked for again. A page
// that does not respond is reported again every few seconds while it hangs: only a repeated
// report counts as a death. Helpers the runtime restarts by itself are left to it.
#include <windows.h>

#include <functional>
#include <optional>

#include "core/reload_backoff.hpp"
#include "win32/handles.hpp"
#include "win32/webview2.hpp"

namespace tz::win32 {

class CrashReloader {
public:
    // `reload` loads the page again in the same web view; `remake` makes the web view again.
    // Their timers run on `window`'s thread.
    CrashReloader(HWND window, std::function<void()> reload, std::function<void()> remake);
    ~CrashReloader();
    CrashReloader(const CrashReloader&) = delete;
    CrashReloader& operator=(const CrashReloader&) = delete;

    // A load of the page was asked for.
    void loaded() { backoff_.loaded(ReloadBackoff::Clock::now()); }
    void on_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
    // The user asked for the window: a page given up on gets another run.
    void revive();

private:
    static void CALLBACK on_pause_over(HWND, UINT, UINT_PTR id, DWORD);
    void recover();

    HWND window_;
    std::function<void()> reload_;
    std::function<void()> remake_;
    ReloadBackoff backoff_;
    bool browser_lost_ = false;  // the whole web view must be made again, not only reloaded
    WindowTimer pause_;          // runs while a reload waits out its pause
    bool given_up_ = false;      // the page kept dying: no more tries until revive()
    std::optional<ReloadBackoff::Clock::time_point> unresponsive_since_;  // the first report
};

}  // namespace tz::win32
