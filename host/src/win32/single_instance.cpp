#include "win32/single_instance.hpp"

#include <cstdio>
#include <string>

#include "core/log.hpp"
#include "win32/wide_text.hpp"

namespace tz::win32 {
namespace {

// How long a later start waits for the running program's window: it may itself be starting.
constexpr DWORD window_wait_ms = 10000;
constexpr DWORD poll_ms = 100;
constexpr UINT answer_wait_ms = 5000;

}  // namespace

SingleInstance::SingleInstance(std::string_view identifier) {
    // "Local\" is the namespace of this session: another user's clock is no concern of ours.
    const std::wstring name = L"Local\\" + widened(identifier);
    mutex_.reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex_) {
        log_line("cannot claim %s for this session (error %lu)",
                 std::string(identifier).c_str(), GetLastError());
        return;
    }
    elsewhere_ = GetLastError() == ERROR_ALREADY_EXISTS;
}

UINT SingleInstance::show_request() {
    static const UINT message = RegisterWindowMessageW(L"com.tzolvan.clock.show");
    return message;
}

Result<> SingleInstance::ask_running_instance_to_show(const wchar_t* window_class) const {
    HWND running = nullptr;
    for (DWORD waited = 0; !(running = FindWindowW(window_class, nullptr)) && waited < window_wait_ms;
         waited += poll_ms) {
        Sleep(poll_ms);
    }
    if (!running) return fail("another instance runs in this session but shows no window");
    // This start is what the user just did, so it may hand the foreground on to the window.
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(running, show_request(), 0, 0, SMTO_ABORTIFHUNG, answer_wait_ms, &ignored)) {
        return fail("the running instance did not answer (error " + std::to_string(GetLastError()) + ")");
    }
    return {};
}

}  // namespace tz::win32
