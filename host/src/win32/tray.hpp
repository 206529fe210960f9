#pragma once
// The notification-area icon and its menu (Shell_NotifyIconW, version 4).
#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "core/shell.hpp"
#include "win32/handles.hpp"

namespace tz::win32 {

class Tray {
public:
    // Takes the icon out of the notification area.
    ~Tray();
    // Builds the icon and its menu and puts the icon in the notification area. A notification
    // area that does not take it yet (Explorer still starting at login) is no failure: the
    // icon is added as soon as it does.
    static Result<std::unique_ptr<Tray>> create(const TrayDefinition& definition);
    // Sets the check mark (MFS_CHECKED) of the toggle item `item_id`.
    Result<> set_item_checked(std::string_view item_id, bool checked);

private:
    explicit Tray(const TrayDefinition& definition) : definition_(definition) {}
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    // Puts the icon in the notification area (at start and again when Explorer restarts), or
    // tries again later until the notification area takes it.
    void show_icon();
    bool add_icon() const;
    void on_icon(UINT event, POINT at);
    void show_menu(POINT at);

    TrayDefinition definition_;
    WindowHandle window_;  // receives the icon's messages
    IconHandle icon_;
    MenuHandle menu_;
    bool shown_ = false;    // the notification area holds the icon
    WindowTimer retry_;     // runs while the notification area does not take the icon
    bool key_selected_ = false;
    DWORD last_key_select_ = 0;  // GetTickCount of the last NIN_KEYSELECT
};

// The menu of `items`: its commands are the items' places, from 1; a toggle item is checked
// (MFS_CHECKED) while its state is true.
Result<MenuHandle> make_tray_menu(const std::vector<MenuItemDefinition>& items);
// Sets the check mark of the toggle item `item_id` in the menu and in `items`.
Result<> check_menu_item(HMENU menu, std::vector<MenuItemDefinition>& items, std::string_view item_id,
                         bool checked);

// The icon as a Windows icon (32-bit colour with alpha), from rows of RGBA pixels.
HICON make_icon(const RgbaIcon& image);

}  // namespace tz::win32
