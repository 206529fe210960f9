/*
 * Switches start at login on and off for the current user through one text value under the Run
 * key, with the startup list's record of the same name as a second switch over it. read_value does
 * the raw reading behind read_run_value and read_approval, remove_value the deleting for enable
 * and disable. No registry state is kept in the object: is_enabled and follow_running_program read
 * afresh on each call, so changes made outside the program are seen. command_line builds the text
 * that write_run_value stores and follow_running_program compares against.
 */
#include "win32/run_key_autostart.hpp"

#include <windows.h>

#include <cstring>
#include <optional>

#include "win32/handles.hpp"
#include "win32/system_message.hpp"
#include "win32/wide_text.hpp"
#include "win32/windows_argument.hpp"

namespace tz::win32 {
namespace {

std::string entry_name() {
    return "HKCU\\" + narrowed(run_key_path) + "\\" + narrowed(run_value_name);
}

// Compares the text alone, ignoring case and the direction of slashes: "C:/Apps/X.exe" equals
// "c:\apps\x.exe". The disk is not consulted, so a short 8.3 name or a path with ".." does not
// match its long form.
bool same_path(std::wstring_view a, std::wstring_view b) {
    auto normal = [](std::wstring_view path) {
        std::wstring text(path);
        for (auto& c : text) c = c == L'/' ? L'\\' : c;
        return text;
    };
    const auto left = normal(a), right = normal(b);
    return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

// A value's bytes; nothing when the key or the value is not there or has another type.
// REG_EXPAND_SZ text comes back expanded (RegGetValueW's default).
std::optional<std::string> read_value(std::wstring_view key, DWORD types, LSTATUS& status) {
    // The key is passed on as a bare pointer, so it must end in a NUL, as the constants in the
    // header do. This first call asks for the size alone.
    std::string bytes;
    DWORD size = 0;
    status = RegGetValueW(HKEY_CURRENT_USER, key.data(), run_value_name.data(), types, nullptr,
                          nullptr, &size);
    // ERROR_MORE_DATA means the value grew since it was measured; size then holds the new need and
    // the next round allocates for it. Success returns from inside the loop, and other errors
    // leave it.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        bytes.resize(size + sizeof(wchar_t));  // an expanded text may grow between calls
        size = static_cast<DWORD>(bytes.size());
        status = RegGetValueW(HKEY_CURRENT_USER, key.data(), run_value_name.data(), types,
                              nullptr, bytes.data(), &size);
        if (status == ERROR_SUCCESS) {
            bytes.resize(size);
            return bytes;
        }
    }
    // An absent value is no error: callers get nothing together with ERROR_SUCCESS, and can tell
    // that from a read that failed.
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_UNSUPPORTED_TYPE) status = ERROR_SUCCESS;
    return std::nullopt;
}

// The Run value's command line; empty when there is no such text value.
Result<std::wstring> read_run_value() {
    LSTATUS status = ERROR_SUCCESS;
    auto bytes = read_value(run_key_path, RRF_RT_REG_SZ, status);
    if (status != ERROR_SUCCESS) {
        return fail("cannot read the login entry " + entry_name() + ": " + system_message(status));
    }
    if (!bytes) return std::wstring();
    // The size in bytes counts the terminator: "ab" arrives as 6 bytes, makes 3 characters, and
    // wcsnlen cuts it back to 2. Without the cut the comparison with command_line() would never
    // match.
    std::wstring text(bytes->size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes->data(), text.size() * sizeof(wchar_t));
    text.resize(wcsnlen(text.data(), text.size()));
    return text;
}

// The startup-apps list's record for the entry; empty when there is none.
Result<std::string> read_approval() {
    LSTATUS status = ERROR_SUCCESS;
    auto record = read_value(startup_approved_key_path, RRF_RT_REG_BINARY, status);
    if (status != ERROR_SUCCESS) {
        return fail("cannot read the system's startup list for " + entry_name() + ": " +
                    system_message(status));
    }
    return record.value_or(std::string());
}

// Removes one value; a value or key that is not there is fine.
LSTATUS remove_value(std::wstring_view key) {
    LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, key.data(), run_value_name.data());
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace

// The result is a view into the caller's text and must not outlive it. `"C:\A B\t.exe" --x` gives
// `C:\A B\t.exe`, while the same path without quotes gives `C:\A`. A quote that is never closed
// takes the rest of the line, because substr accepts npos as a length.
std::wstring_view program_of(std::wstring_view command_line) {
    const auto start = command_line.find_first_not_of(L" \t");
    if (start == std::wstring_view::npos) return {};
    command_line.remove_prefix(start);
    if (command_line.front() == L'"') {
        command_line.remove_prefix(1);
        return command_line.substr(0, command_line.find(L'"'));
    }
    return command_line.substr(0, command_line.find_first_of(L" \t"));
}

// An empty record is what read_approval returns when the list has none for the entry, and that
// counts as switched on.
bool approval_switches_off(std::string_view record) {
    return !record.empty() && (static_cast<unsigned char>(record.front()) & 1) != 0;
}

RunKeyAutostart::RunKeyAutostart(std::filesystem::path executable, std::vector<std::string> args)
    : executable_(std::move(executable)), args_(std::move(args)) {}

// follow_running_program compares this text exactly, so a change to the quoting or the order here
// makes it rewrite existing entries at its next call.
std::wstring RunKeyAutostart::command_line() const {
    // The program always in quotes: "C:\Program Files\..." must not start "C:\Program".
    std::wstring line = L"\"" + executable_.wstring() + L"\"";
    for (const auto& arg : args_) line += L" " + windows_argument(widened(arg));
    return line;
}

Result<bool> RunKeyAutostart::is_enabled() {
    auto value = read_run_value();
    if (!value) return fail(value.error());
    // With no Run value the program is empty and matches no executable, so the answer is false
    // without a separate check. The arguments are not compared: an entry for this program with
    // other arguments still counts as enabled.
    if (!same_path(program_of(*value), executable_.wstring())) return false;
    auto approval = read_approval();
    if (!approval) return fail(approval.error());
    return !approval_switches_off(*approval);
}

Result<> RunKeyAutostart::write_run_value() {
    // At login the command runs with a current folder that is not ours, so a relative path could
    // not be relied on to find the program.
    if (!executable_.is_absolute()) {
        return fail("cannot write the login entry " + entry_name() + ": the executable path " +
                    narrowed(executable_.wstring()) + " is not absolute");
    }
    HKEY opened = nullptr;
    // Opens the key, or creates it when it is not there, with no more access than setting values
    // needs.
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, run_key_path.data(), 0, nullptr, 0,
                                     KEY_SET_VALUE, nullptr, &opened, nullptr);
    if (status == ERROR_SUCCESS) {
        const RegistryKey key(opened);
        const auto line = command_line();
        // REG_SZ data is stored with its terminator and measured in bytes: 10 characters make 22
        // bytes.
        status = RegSetValueExW(key.get(), run_value_name.data(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(line.c_str()),
                                static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)));
    }
    if (status != ERROR_SUCCESS) {
        return fail("cannot write the login entry " + entry_name() + ": " + system_message(status));
    }
    return {};
}

Result<> RunKeyAutostart::follow_running_program() {
    auto value = read_run_value();
    if (!value) return fail(value.error());
    // An empty value means start at login is off, and it must stay off: writing here would turn it
    // on unasked. An equal value needs no write.
    if (value->empty() || *value == command_line()) return {};
    return write_run_value();
}

Result<> RunKeyAutostart::enable() {
    // The value goes first: if writing fails, the startup list's record is left as it was.
    if (auto written = write_run_value(); !written) return written;
    if (LSTATUS approval = remove_value(startup_approved_key_path); approval != ERROR_SUCCESS) {
        return fail("the login entry " + entry_name() +
                    " is written, but the system's startup list keeps it switched off: " +
                    system_message(approval));
    }
    return {};
}

Result<> RunKeyAutostart::disable() {
    // If this fails the record is kept too, so an entry that was switched off there stays off.
    if (LSTATUS status = remove_value(run_key_path); status != ERROR_SUCCESS) {
        return fail("cannot remove the login entry " + entry_name() + ": " + system_message(status));
    }
    // The startup list's record of an entry that is gone means nothing; leave none behind.
    (void)remove_value(startup_approved_key_path);
    return {};
}

}  // namespace tz::win32
