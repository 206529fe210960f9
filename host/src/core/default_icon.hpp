#pragma once
// The application's icon as raw pixels: the window's default icon, and what the tray shows.
#include "core/shell.hpp"

namespace tz {

// The 16 x 16 image of the application icon (host/icons/16x16.png), pixel for pixel.
const RgbaIcon* default_window_icon();

}  // namespace tz
