#pragma once
// The tray icon of the Linux shell: a StatusNotifierItem where a watcher runs, an XEmbed
// status icon where none does.
#include "core/result.hpp"
#include "core/shell.hpp"

namespace tz::gtk {

// Builds the tray icon with its menu. Call on the GTK main thread after gtk_init; the icon
// lives until the process ends. A desktop without any tray is not an error.
Result<> create_tray(const TrayDefinition& tray);

}  // namespace tz::gtk
