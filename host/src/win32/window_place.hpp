#pragma once
// The kept place (core/window_place.hpp) of the Win32 window, in physical screen pixels.
#include <windows.h>

#include "core/window_place.hpp"

namespace tz::win32 {

// Before the window is first shown: moves it to the kept place if its title strip lies on a
// monitor's work area; otherwise it stays where the system placed it.
void open_at_kept_place(HWND window, const KeptPlace& kept);
// The window's top-left corner now.
Point place_of(HWND window);

}  // namespace tz::win32
