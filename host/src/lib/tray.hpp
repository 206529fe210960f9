#pragma once
// The tray icon and its menu: how the user gets a hidden window back and quits.
#include <string_view>

#include "core/shell.hpp"

namespace tz {

Result<> setup_tray(Shell& shell);

Window* find_main_window(Shell& shell);
void toggle_main_window(Window& window);
void handle_tray_click(Shell& shell, const TrayEvent& event);
void handle_menu_choice(Shell& shell, std::string_view item_id);

}  // namespace tz
