#include "win32/console.hpp"

#include <windows.h>

#include <cstdio>

#include "core/platform.hpp"

namespace tz::win32 {

bool attach_parent_console() {
    // Each line whole and at once, whoever reads it: a log line must not wait in a buffer.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    const HANDLE current = GetStdHandle(STD_ERROR_HANDLE);
    if (current != nullptr && current != INVALID_HANDLE_VALUE) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    std::freopen("CONOUT$", "w", stderr);
    std::freopen("CONOUT$", "w", stdout);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}

}  // namespace tz::win32

namespace tz {

void attach_terminal_output() { win32::attach_parent_console(); }

}  // namespace tz
