#pragma once
// The window `main`: a frameless, see-through, topmost Win32 popup that carries the page's
// web view as its only child.
#include <windows.h>

#include <functional>
#include <string>

#include "core/shell.hpp"

namespace tz::win32 {

class MainWindow final : public Window {
public:
    using EventHandler = std::function<void(Window&, WindowEvent&)>;
    // The client area changed size: the web view follows.
    using ResizeHandler = std::function<void(const RECT& client)>;

    MainWindow(const WindowDefinition& definition, EventHandler on_event);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the native window (not yet shown).
    Result<> create();
    // Shows it as the definition says: visible and focused.
    void present_at_start();
    void on_resize(ResizeHandler handler) { on_resize_ = std::move(handler); }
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
    Result<nlohmann::json> read(std::string_view query) override;

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    // The resize edge (HTLEFT, HTTOPRIGHT, ...) under a screen point, or HTCAPTION.
    LRESULT edge_at(POINT screen) const;
    UINT dpi() const;

    const WindowDefinition& definition_;
    std::string label_;
    EventHandler on_event_;
    ResizeHandler on_resize_;
    HWND hwnd_ = nullptr;
};

// Per-monitor DPI awareness, set in code before the first window exists.
void become_dpi_aware();

}  // namespace tz::win32
