/*
 * Passes each link as a heap-allocated string in a message posted to a message-only window, whose
 * procedure hands it to the wrapped launcher. launch therefore returns before anything opens, and
 * the link waits until the thread that made this object pumps its messages. The string belongs to
 * launch until the post succeeds, then to the queue, then to whichever of window_proc or the
 * destructor takes the message out.
 */
#include "win32/deferred_url_launcher.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "core/log.hpp"
#include "win32/window_class.hpp"

namespace tz::win32 {
namespace {

constexpr wchar_t launcher_class[] = L"TzolvanClockLinkOpener";
constexpr UINT open_link = WM_APP + 3;

}  // namespace

DeferredUrlLauncher::DeferredUrlLauncher(UrlLauncher& now) : now_(now) {
    WNDCLASSEXW klass{};
    klass.lpfnWndProc = window_proc;
    klass.lpszClassName = launcher_class;
    // Without its class the window is not made, and launch says so.
    (void)register_window_class(klass);
    window_.reset(CreateWindowExW(0, launcher_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), this));
}

DeferredUrlLauncher::~DeferredUrlLauncher() {
    if (!window_) return;
    // Links still queued are dropped with the window; their texts are freed here.
    MSG message;
    // Must run while the window still exists: window_ is destroyed only after this body. The
    // filter leaves the thread's other messages queued.
    while (PeekMessageW(&message, window_.get(), open_link, open_link, PM_REMOVE)) {
        delete reinterpret_cast<std::string*>(message.lParam);
    }
}

Result<> DeferredUrlLauncher::launch(const std::string& url) {
    if (!window_) return fail("cannot open " + url + ": the link opener has no window");
    auto queued = std::make_unique<std::string>(url);
    // When the post fails, `queued` still owns the text and frees it on return.
    if (!PostMessageW(window_.get(), open_link, 0, reinterpret_cast<LPARAM>(queued.get()))) {
        return fail("cannot open " + url + ": cannot queue it (error " + std::to_string(GetLastError()) + ")");
    }
    queued.release();  // the window owns it now
    return {};
}

LRESULT CALLBACK DeferredUrlLauncher::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = owner_of<DeferredUrlLauncher>(hwnd, message, lparam);
    if (message == open_link) {
        const std::unique_ptr<std::string> url(reinterpret_cast<std::string*>(lparam));
        if (auto opened = self->now_.launch(*url); !opened) {
            log_line("%s", opened.error().c_str());
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace tz::win32
