#include "gtk/tray.hpp"

#include "gtk/tray_parts.hpp"

namespace tz::gtk {

namespace {

Result<> check_icon(const RgbaIcon& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
        return fail("the tray icon's image is not " + std::to_string(icon.width) + " x " +
                    std::to_string(icon.height) + " RGBA pixels");
    }
    return {};
}

}  // namespace

Result<> create_tray(const TrayDefinition& tray) {
    if (auto checked = check_icon(tray.icon); !checked) return checked;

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
    };
    auto status_icon = create_status_icon(*model);
    if (!status_icon) return fail(status_icon.error());

    // One icon at a time: the XEmbed one only while no watcher holds the item.
    StatusIcon* fallback = *status_icon;
    return start_status_notifier_item(
        *model, [fallback](bool held) { show_status_icon(*fallback, !held); });
}

}  // namespace tz::gtk
