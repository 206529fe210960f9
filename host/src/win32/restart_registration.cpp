#include "win32/restart_registration.hpp"

#include <string>

#include "win32/system_message.hpp"

namespace tz::win32 {

std::wstring_view arguments_of(std::wstring_view command_line) {
    // The program is a quoted run, or runs to the first blank (CommandLineToArgvW's rule for
    // the first argument: no backslash escapes in it).
    std::size_t at = command_line.find_first_not_of(L" \t");
    if (at == std::wstring_view::npos) return {};
    if (command_line[at] == L'"') {
        const std::size_t close = command_line.find(L'"', at + 1);
        at = close == std::wstring_view::npos ? command_line.size() : close + 1;
    } else {
        at = command_line.find_first_of(L" \t", at);
        if (at == std::wstring_view::npos) return {};
    }
    const std::size_t rest = command_line.find_first_not_of(L" \t", at);
    return rest == std::wstring_view::npos ? std::wstring_view() : command_line.substr(rest);
}

Result<> register_for_restart() {
    // The command line without the program, which the system puts first itself (none: a
    // restart without arguments).
    const std::wstring arguments(arguments_of(GetCommandLineW()));
    if (arguments.size() >= RESTART_MAX_CMD_LINE) return fail("the command line is too long to restart with");
    const HRESULT hr = RegisterApplicationRestart(arguments.empty() ? nullptr : arguments.c_str(), restart_flags);
    if (FAILED(hr)) return fail("cannot register for a restart after updates (" + system_message(hr) + ")");
    return {};
}

}  // namespace tz::win32
