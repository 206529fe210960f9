#pragma once
// The program's own window classes, and the object each of its windows is made for.
#include <windows.h>

#include "core/result.hpp"

namespace tz::win32 {

// Registers `klass` (its procedure, name and whatever else it sets) for this program; a class
// registered already is fine.
Result<> register_window_class(WNDCLASSEXW klass);

// The object a window was made for (CreateWindowExW's last argument), kept with the window
// from WM_NCCREATE on; nullptr before.
template <class Owner>
Owner* owner_of(HWND hwnd, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace tz::win32
