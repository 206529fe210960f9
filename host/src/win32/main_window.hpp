#pragma once
// The window `main`: a frameless, see-through, topmost Win32 window that carries the page's
// web view as its only child.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/shell.hpp"

namespace tz::win32 {

class MainWindow final : public Window {
public:
    // The client area changed size: the web view follows.
    using ResizeHandler = std::function<void(const RECT& client)>;
    // The window became shown (visible and not minimized) or stopped being shown.
    using ShownHandler = std::function<void(bool shown)>;
    using Notice = std::function<void()>;

    MainWindow(const WindowDefinition& definition, WindowEventHandler on_event);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the native window (not yet shown), where the system places a new window, inside
    // the work area of its monitor.
    Result<> create();
    // Shows it as the definition says: visible and focused.
    void present_at_start();
    void on_resize(ResizeHandler handler) { on_resize_ = std::move(handler); }
    void on_shown_changed(ShownHandler handler) { on_shown_changed_ = std::move(handler); }
    // The window moved on the screen.
    void on_moved(Notice handler) { on_moved_ = std::move(handler); }
    // The window took the keyboard focus (activated, or focused while active).
    void on_focused(Notice handler) { on_focused_ = std::move(handler); }
    // The user's session ends (log-off, shutdown, or an installer closing the program).
    void on_session_end(Notice handler) { on_session_end_ = std::move(handler); }
    // A message another process posts to the window to ask for it (registered message id).
    void on_request(UINT message, Notice handler) {
        request_message_ = message;
        on_request_ = std::move(handler);
    }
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
    Result<bool> is_fullscreen() override;
    Result<bool> is_minimized() override;
    Result<bool> is_maximized() override;
    Result<bool> is_focused() override;
    Result<bool> is_decorated() override;
    Result<bool> is_resizable() override;
    Result<bool> is_maximizable() override;
    Result<bool> is_minimizable() override;
    Result<bool> is_closable() override;
    Result<bool> is_enabled() override;
    Result<std::string> title() override;
    Result<Theme> theme() override;
    Result<Point> cursor_position() override;
    Result<std::optional<Monitor>> current_monitor() override;
    Result<std::optional<Monitor>> primary_monitor() override;
    Result<std::vector<Monitor>> available_monitors() override;

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    // The resize edge (HTLEFT, HTTOPRIGHT, ...) under a screen point, or HTCAPTION.
    LRESULT edge_at(POINT screen) const;
    UINT dpi() const;
    void keep_inside_work_area();
    void report_shown();

    const WindowDefinition& definition_;
    std::string label_;
    WindowEventHandler on_event_;
    ResizeHandler on_resize_;
    ShownHandler on_shown_changed_;
    Notice on_moved_;
    Notice on_focused_;
    Notice on_session_end_;
    UINT request_message_ = 0;
    Notice on_request_;
    bool shown_ = false;
    HWND hwnd_ = nullptr;
};

// The class of the window `main`: a later start finds the running program's window by it.
extern const wchar_t main_window_class[];

}  // namespace tz::win32
