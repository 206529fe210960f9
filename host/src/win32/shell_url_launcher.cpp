#include "win32/shell_url_launcher.hpp"

#include <windows.h>
#include <shellapi.h>

#include "win32/system_message.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {

Result<> ShellUrlLauncher::launch(const std::string& url) {
    const std::wstring address = widened(url);
    // Values above 32 mean success; below, an old-style error code whose details are in
    // GetLastError.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return {};
    const DWORD error = GetLastError();
    return fail("cannot open " + url + ": " +
                system_message(error != ERROR_SUCCESS ? error : static_cast<DWORD>(result)));
}

}  // namespace tz::win32
