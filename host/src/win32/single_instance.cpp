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
// An ending program waits up to 5 s for its browser process; a little more for its exit.
constexpr DWORD ending_wait_ms = 10000;

}  // namespace

SingleInstance::SingleInstance(std::string_view identifier) {
    // "Local\" is the namespace of this session: another user's clock is no concern of ours.
    name_ = L"Local\\" + widened(identifier);
    data_name_ = name_ + L".data-folder";
    claim();
}

void SingleInstance::claim() {
    mutex_.reset(CreateMutexW(nullptr, FALSE, name_.c_str()));
    if (!mutex_) {
        log_line("cannot claim %s for this session (error %lu)", narrowed(name_).c_str(), GetLastError());
        elsewhere_ = false;
        return;
    }
    elsewhere_ = GetLastError() == ERROR_ALREADY_EXISTS;
    // A later start holds no handle: the name must vanish with the running program's.
    if (elsewhere_) mutex_.reset();
}

void SingleInstance::take_data_folder(DWORD within_ms) {
    data_folder_.reset(CreateMutexW(nullptr, FALSE, data_name_.c_str()));
    if (!data_folder_) return;
    // Held by this thread until the process ends; an ending program's end abandons it.
    const DWORD waited = WaitForSingleObject(data_folder_.get(), within_ms);
    if (waited == WAIT_TIMEOUT) log_line("the clock that ended before this one still holds its data folder");
}

void SingleInstance::step_aside() {
    stepped_aside_ = true;
    mutex_.reset();
}

UINT SingleInstance::show_request() {
    static const UINT message = RegisterWindowMessageW(L"com.tzolvan.clock.show");
    return message;
}

Result<SingleInstance::Answer> SingleInstance::ask_running_instance_to_show(const wchar_t* window_class) const {
    HWND running = nullptr;
    for (DWORD waited = 0; !(running = FindWindowW(window_class, nullptr)) && waited < window_wait_ms;
         waited += poll_ms) {
        // Gone meanwhile, window and all: nobody to ask.
        if (const KernelHandle held(OpenMutexW(SYNCHRONIZE, FALSE, name_.c_str())); !held) return Answer::ending;
        Sleep(poll_ms);
    }
    if (!running) return fail("another instance runs in this session but shows no window");
    // This start is what the user just did, so it may hand the foreground on to the window.
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR reply = 0;
    if (!SendMessageTimeoutW(running, show_request(), 0, 0, SMTO_ABORTIFHUNG, answer_wait_ms, &reply)) {
        if (!IsWindow(running)) reply = 0;  // it ended while we asked
        else return fail("the running instance did not answer (error " + std::to_string(GetLastError()) + ")");
    }
    if (reply == shown_reply) return Answer::shown;
    // On its way out: its end is waited for, so that this start finds the data folder free.
    if (const KernelHandle ending(OpenProcess(SYNCHRONIZE, FALSE, process)); ending) {
        WaitForSingleObject(ending.get(), ending_wait_ms);
    }
    return Answer::ending;
}

}  // namespace tz::win32
