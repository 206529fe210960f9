#pragma once
// The window `main`: a frameless, see-through, topmost Win32 window that carries the page's
// web view as its only child.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/page_events.hpp"
#include "core/fullscreen_rule.hpp"
#include "core/shell.hpp"
#include "core/window_place.hpp"
#include "win32/fullscreen_watch.hpp"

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
        std::function<LRESULT()> requested;  // its answer
    };

    MainWindow(const WindowDefinition& definition, WindowEventHandler on_event);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the native window (not yet shown), where the system places a new window, inside
    // the work area of its monitor.
    Result<> create();
    // Keeps the window's place in `file` (core/window_place.hpp); before it is first shown.
    void keep_place_in(std::filesystem::path file);
    // Shows it as the definition says (visible and focused) once the page has drawn
    // (page_drawn), or after `longest` when the page takes longer: an empty window would
    // only catch clicks meant for what lies under it.
    void present_at_start(std::chrono::milliseconds longest);
    void page_drawn();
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
    Result<> set_size(Size logical) override;
    Result<> set_keep_place(bool keep) override;
    Result<> set_hide_over_fullscreen(bool hide) override;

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
    std::optional<LRESULT> session_message(UINT message, WPARAM wparam, LPARAM lparam);
    std::optional<LRESULT> lifetime_message(UINT message, WPARAM wparam, LPARAM lparam);
    // The resize edge (HTLEFT, HTTOPRIGHT, ...) under a screen point, or HTCAPTION.
    LRESULT edge_at(POINT screen) const;
    UINT dpi() const;
    void keep_inside_work_area();
    LRESULT move_without_snapping(LPARAM at);
    void report_shown();
    // Hiding and showing as such; hide() and show() are the user's, which the full-screen
    // rule hears of.
    void hide_now();
    void show_now();
    void present_now();
    void give_focus();
    // A show, hide or minimize asked for before the page drew decides instead.
    void cancel_presenting();

    const WindowDefinition& definition_;
    std::string label_;
    WindowEventHandler on_event_;
    Hooks hooks_;
    bool shown_ = false;
    bool presenting_ = false;                // waits for the page to draw before it is first shown
    std::optional<SIZE> dragged_size_;      // while the system's move loop drags the window
    bool page_focused_ = false;  // given the focus since the window was last active and shown
    HWND hwnd_ = nullptr;
    std::unique_ptr<KeptPlace> kept_place_;
    bool in_size_move_ = false;  // the system's move or resize loop runs
    FullscreenRule fullscreen_rule_;
    std::unique_ptr<FullscreenWatch> fullscreen_watch_;
};

// The class of the window `main`: a later start finds the running program's window by it.
extern const wchar_t main_window_class[];

}  // namespace tz::win32
