/*
 * Asks Windows for the running program's path, enlarging the buffer until the whole path fits.
 */
#include "win32/module_path.hpp"

#include <windows.h>

#include <string>

#include "win32/system_message.hpp"

namespace tz::win32 {

Result<std::filesystem::path> running_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return fail("cannot find this program's own file: " + system_message(GetLastError()));
        }
        // A path cut short returns the buffer's full size, so 260 of 260 means another try with
        // 520.
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);  // cut short: the path is longer than the buffer
    }
}

}  // namespace tz::win32
