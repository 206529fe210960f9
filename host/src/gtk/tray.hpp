#pragma once
// The tray icon of the Linux shell: a StatusNotifierItem where a watcher runs, an XEmbed
// status icon where none does.
#include <string_view>

#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz::gtk {

struct TrayModel;

// Builds the tray icon with its menu. Call on the GTK main thread after gtk_init; the icon
// lives until the process ends. A desktop without any tray is not an error.
Result<TrayModel*> create_tray(const TrayDefinition& tray);
// Sets the check mark of the toggle item `item_id` in every form of the menu.
Result<> set_tray_item_checked(TrayModel& tray, std::string_view item_id, bool checked);

}  // namespace tz::gtk
