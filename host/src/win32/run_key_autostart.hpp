#pragma once
// Start at login on Windows: the value `tzolvan-clock` under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, holding the quoted executable path and
// the arguments. The system's startup-apps list (Task Manager, Settings) switches such an
// entry off without removing it, by a value of the same name under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/autostart.hpp"

namespace tz::win32 {

inline constexpr std::wstring_view run_key_path =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::wstring_view startup_approved_key_path =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr std::wstring_view run_value_name = L"tzolvan-clock";

class RunKeyAutostart final : public Autostart {
public:
    RunKeyAutostart(std::filesystem::path executable, std::vector<std::string> args);

    // Registered, starting this executable, and not switched off in the startup-apps list.
    Result<bool> is_enabled() override;
    // Writes the value, and takes back a switch-off of the startup-apps list: the user asked
    // for the entry just now.
    Result<> enable() override;
    // Removes the value (and the startup-apps list's record of it); nothing there is fine.
    Result<> disable() override;
    // A Run value that starts another program (or this one otherwise) is written anew for
    // this executable; the startup-apps list's switch stays the user's.
    Result<> follow_running_program() override;

    // What the value holds: "\"C:\\...\\tzolvan-clock.exe\" --minimized".
    std::wstring command_line() const;

private:
    Result<> write_run_value();

    std::filesystem::path executable_;
    std::vector<std::string> args_;
};

// The program a Run value's command line starts: its first argument, unquoted.
std::wstring_view program_of(std::wstring_view command_line);

// Whether a StartupApproved record switches its entry off: the first byte is odd
// (02 00 00 00 ... is on, 03 00 00 00 followed by the time of the change is off).
bool approval_switches_off(std::string_view record);

}  // namespace tz::win32
