/*
 * Builds one tray model and shows it through two kinds of icon. The status icon is created first,
 * because the notifier item's callback shows or hides it. Later check-mark changes go into the
 * model, then out to each registered view.
 */
#include "gtk/tray.hpp"

#include "gtk/tray_model.hpp"

namespace tz::gtk {

namespace {

Result<> check_icon(const RgbaIcon& icon) {
    // Width is widened to size_t before multiplying, so large sizes do not overflow int; a 32 x 32
    // icon needs 4096 bytes.
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
        return fail("the tray icon's image is not " + std::to_string(icon.width) + " x " +
                    std::to_string(icon.height) + " RGBA pixels");
    }
    return {};
}

}  // namespace

Result<TrayModel*> create_tray(const TrayDefinition& tray) {
    if (auto checked = check_icon(tray.icon); !checked) return fail(checked.error());

    // The tray lives as long as the process, so its model is never freed.
    auto* model = new TrayModel{
        .icon_width = tray.icon.width,
        .icon_height = tray.icon.height,
        .icon_rgba = {tray.icon.rgba.begin(), tray.icon.rgba.end()},
        .tooltip = tray.tooltip,
        .menu = tray.menu,
        .menu_on_left_click = tray.menu_on_left_click,
        .on_menu_choice = tray.on_menu_choice,
        .on_event = tray.on_event,
        .check_views = {},
    };
    auto status_icon = create_status_icon(*model);
    if (!status_icon) return fail(status_icon.error());

    // One icon at a time: the XEmbed one only while no watcher holds the item.
    StatusIcon* fallback = *status_icon;
    // Captures the pointer by value, as the callback may outlive this function's locals.
    auto started = start_status_notifier_item(
        *model, [fallback](bool held) { show_status_icon(*fallback, !held); });
    if (!started) return fail(started.error());
    return model;
}

Result<> set_tray_item_checked(TrayModel& tray, std::string_view item_id, bool checked) {
    for (std::size_t i = 0; i < tray.menu.size(); ++i) {
        if (tray.menu[i].id != item_id) continue;
        // Tests whether the item has a mark at all, not whether it is set: an unchecked toggle
        // passes.
        if (!tray.menu[i].checked) return fail("the tray item " + std::string(item_id) + " has no check mark");
        tray.menu[i].checked = checked;
        tray.drawing_checks = true;
        // Views receive the item's index in the menu, after the model already holds the new state.
        for (const auto& view : tray.check_views) view(i);
        tray.drawing_checks = false;
        return {};
    }
    return fail("the tray has no item " + std::string(item_id));
}

}  // namespace tz::gtk
