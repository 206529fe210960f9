#include "lib/tray.hpp"

#include "core/identity.hpp"

namespace tz {

namespace {

std::vector<MenuItemDefinition> tray_menu() {
    return {
        {.id = "show_hide", .label = "Show/Hide"},
        {.id = "always_on_top", .label = "Always on Top", .checked = false},
        {.id = "quit", .label = "Quit"},
    };
}

void toggle_always_on_top(Window& window) {
    // A failed query counts as "not on top", so the choice then switches it on.
    const bool on_top = window.is_always_on_top().value_or(false);
    (void)window.set_always_on_top(!on_top);
}

}  // namespace

Result<> setup_tray(Shell& shell) {
    const RgbaIcon* icon = shell.default_window_icon();
    if (icon == nullptr) return fail("the application carries no default window icon");

    TrayDefinition tray{
        .icon = *icon,
        .tooltip = std::string(app_identity.display_name),
        .menu = tray_menu(),
        .menu_on_left_click = true,
        .on_menu_choice = [&shell](std::string_view id) { handle_menu_choice(shell, id); },
        .on_event = [&shell](const TrayEvent& event) { handle_tray_click(shell, event); },
    };
    if (auto created = shell.create_tray(tray); !created) return created;
    // The check mark shows the window's state, whoever changed it.
    shell.watch_always_on_top([&shell](bool on_top) {
        (void)shell.set_tray_item_checked("always_on_top", on_top);
    });
    return {};
}

Window* find_main_window(Shell& shell) {
    return shell.find_window(main_window_label);
}

void toggle_main_window(Window& window) {
    // Window operations that fail change nothing worth reporting: the user clicks again.
    // A minimized window is out of sight: one click brings it back, restored and focused.
    if (window.is_visible().value_or(false) && !window.flags().minimized) {
        (void)window.hide();
        return;
    }
    (void)window.show();
    (void)window.set_focus();
}

void handle_tray_click(Shell& shell, const TrayEvent& event) {
    // Only the left button's release toggles; presses open the menu and double clicks
    // arrive as two releases anyway.
    if (event.kind != TrayEvent::Kind::click || event.button != MouseButton::left ||
        event.state != ButtonState::up) {
        return;
    }
    if (Window* window = find_main_window(shell)) toggle_main_window(*window);
}

void handle_menu_choice(Shell& shell, std::string_view item_id) {
    if (item_id == "show_hide") {
        if (Window* window = find_main_window(shell)) toggle_main_window(*window);
    } else if (item_id == "always_on_top") {
        if (Window* window = find_main_window(shell)) toggle_always_on_top(*window);
    } else if (item_id == "quit") {
        shell.exit(0);
    }
}

}  // namespace tz
