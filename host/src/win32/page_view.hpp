#pragma once
// The page's web view inside the window `main`: created asynchronously through the runtime,
// serving the asset bundle under http://tzolvan.localhost, carrying the page's requests, and
// keeping the page on its own origin.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.hpp"
#include "core/result.hpp"
#include "win32/com.hpp"
#include "win32/environment_override.hpp"
#include "win32/handles.hpp"
#include "win32/crash_reloader.hpp"
#include "win32/runtime_update.hpp"
#include "win32/webview2.hpp"

namespace tz::win32 {

class PageView {
public:
    // The setup must outlive the view: its callback answers the page's requests.
    PageView(HWND parent, const PageViewSetup& setup);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    // Starts creating the web view; `done` is called once, from the message loop, when it
    // shows the page's first navigation or when creating it failed.
    void start(std::function<void(Result<>)> done);
    // `drawn` is called once, when the page's first navigation has completed (successfully or
    // not: the window is shown either way).
    void on_first_drawn(std::function<void()> drawn) { drawn_ = std::move(drawn); }
    void fit(const RECT& bounds);
    // The window is shown, or hidden or minimized: a web view that is not seen is told so, and
    // the runtime throttles its page (timers, animations) and trims its caches. A hidden window
    // is also when a newly installed runtime is taken (runtime_update.hpp).
    void set_shown(bool shown);
    // The user asked for the window: a page given up on after repeated failures is loaded again.
    void revive() { watch_.revive(); }
    // The window took the keyboard focus: keys go on to the page.
    void take_focus();
    // The window moved: pop-ups the runtime draws (a colour picker, a select's list) and
    // accessibility tools place themselves by it.
    void parent_moved();
    // Ends the web view in order: closes it, then waits, at most `within`, for the runtime's
    // browser process to end, which is when it has written the page's storage to disk. May be
    // called again (from a message handled during the wait): it then waits out the same time.
    void close(std::chrono::milliseconds within);

private:
    // How long a new web view waits for the old browser process to end.
    static constexpr std::chrono::seconds browser_exit_wait{5};

    void create_environment();
    void on_environment(HRESULT hr, ICoreWebView2Environment* environment);
    void on_controller(HRESULT hr, ICoreWebView2Controller* controller);
    // The web view made: see-through, set up as a widget, serving and watching the page.
    Result<> configure();
    Result<> show_transparent();
    Result<> apply_settings();
    Result<> serve_page();
    void watch_page();
    void add_scripts(std::size_t next);
    void finish(Result<> outcome);

    HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args);
    HRESULT keep_on_origin(ICoreWebView2NavigationStartingEventArgs* args);
    HRESULT receive(ICoreWebView2WebMessageReceivedEventArgs* args);
    void answer_later(std::uint64_t document, const std::string& text);
    void make_again();
    void watch_browser_exit();
    void on_browser_exited();
    static void CALLBACK on_browser_exit_wait_over(HWND, UINT, UINT_PTR id, DWORD);
    void make_environment_again();
    void watch_new_runtime();
    void move_to_new_runtime();

    HWND parent_;
    const PageViewSetup& setup_;
    std::vector<std::string> scripts_;
    std::function<void(Result<>)> done_;
    std::function<void()> drawn_;
    ComPtr<ICoreWebView2Environment> environment_;
    ComPtr<ICoreWebView2Controller> controller_;
    ComPtr<ICoreWebView2> web_view_;
    bool shown_ = false;
    std::uint64_t document_ = 0;  // counts the documents the view has shown
    // While the web view is made: see-through from its first frame (see create_environment).
    std::unique_ptr<EnvironmentOverride> first_frame_background_;
    KernelHandle browser_process_;  // while closing: the browser process to wait for
    // The environment's browser process and all of its helpers have ended (BrowserProcessExited;
    // runtimes before that event never say so).
    bool browser_exited_ = false;
    unsigned environments_ = 0;  // counts the environments made: an old one's exit is not news
    bool remake_waits_ = false;  // a new web view waits for the old browser process to end
    std::chrono::steady_clock::time_point close_deadline_;
    CrashReloader watch_;
    RuntimeUpdate runtime_update_;
};

}  // namespace tz::win32
