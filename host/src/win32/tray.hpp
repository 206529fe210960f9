#pragma once
// The notification-area icon and its menu (Shell_NotifyIconW, version 4).
#include <windows.h>

#include <memory>

#include "core/shell.hpp"

namespace tz::win32 {

class Tray {
public:
    ~Tray();
    // Adds the icon; it stays until the process ends.
    static Result<std::unique_ptr<Tray>> create(const TrayDefinition& definition);

private:
    explicit Tray(const TrayDefinition& definition) : definition_(definition) {}
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    // Puts the icon in the notification area, at start and again when Explorer restarts.
    bool add_icon() const;
    void on_icon(UINT event, POINT at);
    void show_menu(POINT at);

    TrayDefinition definition_;
    HWND window_ = nullptr;  // receives the icon's messages
    HICON icon_ = nullptr;
    HMENU menu_ = nullptr;
};

// The icon as a Windows icon (32-bit colour with alpha), from rows of RGBA pixels.
HICON make_icon(const RgbaIcon& image);

}  // namespace tz::win32
