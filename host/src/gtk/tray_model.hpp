#pragma once
// What the two ways of showing the tray icon share: its image, its menu and its handlers.
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz::gtk {

struct TrayModel {
    int icon_width = 0;
    int icon_height = 0;
    std::vector<std::uint8_t> icon_rgba;  // a copy: the definition's pixels are only borrowed
    std::string tooltip;
    std::vector<MenuItemDefinition> menu;
    bool menu_on_left_click = true;
    std::function<void(std::string_view item_id)> on_menu_choice;
    std::function<void(const TrayEvent&)> on_event;
    // Each shown form of the menu (the exported one, the GTK ones) redraws the check mark
    // of item `index` from `menu` through one of these.
    std::vector<std::function<void(std::size_t index)>> check_views;
    bool drawing_checks = false;  // a check mark set from here is no choice of the user's
};

// tray_menu.cpp
// A GtkMenu of the model's items; choosing one calls on_menu_choice with its id.
GtkMenu* build_tray_menu(TrayModel& model);
// Makes `signal` of `instance` (a menu item of either kind) choose the model's item `index`.
void connect_menu_choice(gpointer instance, const char* signal, TrayModel& model,
                         std::size_t index);
// At the trigger's pointer, or where the pointer is now when there is no trigger event.
void popup_tray_menu(GtkMenu* menu, const GdkEvent* trigger);

// tray_sni.cpp
// Exports the item on the session bus and registers it with every StatusNotifierWatcher
// that appears; `on_held` hears whether a watcher holds the item now. Without a session
// bus it reports "not held" at once.
Result<> start_status_notifier_item(TrayModel& model, std::function<void(bool held)> on_held);

// tray_xembed.cpp
struct StatusIcon;
// Shown only while no StatusNotifierWatcher holds the item; nothing is on screen until the
// first show.
Result<StatusIcon*> create_status_icon(TrayModel& model);
void show_status_icon(StatusIcon& icon, bool shown);

}  // namespace tz::gtk
