#pragma once
// Opens links from the message loop, after the web view's event handler that asked for them
// has returned. The shell may show a window of its own while it opens a link (no program for
// the scheme, a choice of programs), and WebView2's threading model does not support modal
// UI or a nested message loop inside its event handlers.
#include <windows.h>

#include "core/requests.hpp"
#include "win32/handles.hpp"

namespace tz::win32 {

class DeferredUrlLauncher final : public UrlLauncher {
public:
    // `now` opens a link at once; this launcher calls it later on the same thread.
    explicit DeferredUrlLauncher(UrlLauncher& now);
    ~DeferredUrlLauncher() override;
    DeferredUrlLauncher(const DeferredUrlLauncher&) = delete;
    DeferredUrlLauncher& operator=(const DeferredUrlLauncher&) = delete;

    // Queues the link; succeeds once it is queued. A link that then cannot be opened is
    // reported on standard error.
    Result<> launch(const std::string& url) override;

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    UrlLauncher& now_;
    WindowHandle window_;  // message-only: receives the queued links
};

}  // namespace tz::win32
