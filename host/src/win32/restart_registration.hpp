#pragma once
// Asks Windows to start the clock again after Restart Manager closed it for an update (an
// installer replacing the program): with the arguments it runs with now. Not after a crash
// or a hang, which could loop (the page's own failures are handled inside the program), and
// not after a reboot, where the login entry starts it.
#include <windows.h>

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tz::win32 {

// The arguments of a command line, without the program that is its first part.
std::wstring_view arguments_of(std::wstring_view command_line);

// RegisterApplicationRestart's flags for the clock.
inline constexpr DWORD restart_flags = RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT;

// Registers this process with its own command line's arguments.
Result<> register_for_restart();

}  // namespace tz::win32
