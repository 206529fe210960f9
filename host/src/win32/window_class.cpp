/*
 * Registers a window class under the running executable's module and turns a failure into a
 * readable error.
 */
#include "win32/window_class.hpp"

#include <string>

#include "win32/system_message.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {

Result<> register_window_class(WNDCLASSEXW klass) {
    // `klass` is a copy, so the caller's structure stays unchanged.
    klass.cbSize = sizeof(klass);
    klass.hInstance = GetModuleHandleW(nullptr);
    if (RegisterClassExW(&klass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return {};
    return fail("cannot register the window class " + narrowed(klass.lpszClassName) + ": " +
                system_message(GetLastError()));
}

}  // namespace tz::win32
