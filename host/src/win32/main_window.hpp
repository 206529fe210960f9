#pragma once
// The window `main`: a frameless, see-through, topmost Win32 window that carries the page's
// web view as its only child.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/page_events.hpp"
#include "core/shell.hpp"

namespace tz::win32 {

class MainWindow final : public Window {
public:
    // What the window tells the one that follows it (the web view, the shell).
    struct Hooks {
        std::function<void(const RECT& client)> resized;  // the client area changed size
        std::function<void(bool shown)> shown_changed;    // shown: visible and not minimized
        std::function<void()> moved;                      // on the screen
        std::function<void()> focused;                    // activated, or focused while active
        // The user's session ends (log-off, shutdown, or an installer closing the program).
        std::function<void()> session_ends;
        // The wall clock may have jumped: it was set (or its zone changed), or the system woke.
        std::function<void(ClockChange)> clock_changed;
        // A message another process posts to the window to ask for it (registered message id).
        UINT request_message = 0;
        std::function<void()> requested;
    };

    MainWindow(const WindowDefinition& definition, WindowEventHandler on_event);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the native window (not yet shown), where the system places a new window, inside
    // the work area of its monitor.
    Result<> create();
    // Shows it as the definition says: visible and focused.
    void present_at_start();
    void follow(Hooks hooks) { hooks_ = std::move(hooks); }
    // Visible and not minimized.
    bool is_shown() const;
    HWND hwnd() const { return hwnd_; }
    RECT client_rect() const;

    std::string_view label() const override { return label_; }
    Result<bool> is_visible() override;
    Result<bool> is_always_on_top() override;
    Result<> hide() override;
    Result<> show() override;
    Result<> set_focus() override;
    Result<> minimize() override;
    Result<> set_always_on_top(bool on_top) override;
    Result<> start_dragging() override;
    Result<> toggle_maximize() override;

    Result<double> scale_factor() override;
    Result<Point> inner_position() override;
    Result<Point> outer_position() override;
    Result<Size> inner_size() override;
    Result<Size> outer_size() override;
    WindowFlags flags() override;
    Result<std::string> title() override;
    Result<Theme> theme() override;
    Result<Point> cursor_position() override;
    Monitors monitors() override;

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    // Each answers the messages of its job, and nothing for the others.
    std::optional<LRESULT> frame_message(UINT message, WPARAM wparam, LPARAM lparam);
    std::optional<LRESULT> placement_message(UINT message, WPARAM wparam, LPARAM lparam);
    std::optional<LRESULT> session_message(UINT message, WPARAM wparam);
    std::optional<LRESULT> lifetime_message(UINT message);
    // The resize edge (HTLEFT, HTTOPRIGHT, ...) under a screen point, or HTCAPTION.
    LRESULT edge_at(POINT screen) const;
    UINT dpi() const;
    void keep_inside_work_area();
    void report_shown();

    const WindowDefinition& definition_;
    std::string label_;
    WindowEventHandler on_event_;
    Hooks hooks_;
    bool shown_ = false;
    HWND hwnd_ = nullptr;
};

// The class of the window `main`: a later start finds the running program's window by it.
extern const wchar_t main_window_class[];

}  // namespace tz::win32
