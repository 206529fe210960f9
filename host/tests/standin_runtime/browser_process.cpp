#include "browser_process.hpp"

#include <mutex>
#include <string>
#include <thread>

#include "engine.hpp"
#include "local_storage.hpp"

namespace standin {
namespace {

// A browser shuts down in its own time: long enough that a host which does not wait misses it.
constexpr DWORD shutdown_ms = 700;

std::mutex lock;
HANDLE browser = nullptr;
DWORD browser_id = 0;
int open_web_views = 0;

// <version folder>\msedgewebview2.exe, two folders above this DLL (EBWebView\x64).
std::wstring browser_executable() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&browser_executable), &self);
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring folder(path, length);
    for (int up = 0; up < 3; ++up) folder.erase(folder.find_last_of(L'\\'));
    return folder + L"\\msedgewebview2.exe";
}

void end_in_order(HANDLE process) {
    if (engine::connected()) {
        // The engine's browser shuts down in its own order and time, writing what it writes.
        engine::ask_and_wait({{"op", "close"}}, 20000);
    } else {
        Sleep(shutdown_ms);
        commit_local_storage();
    }
    TerminateProcess(process, 0);
    CloseHandle(process);
}

}  // namespace

HRESULT start_browser_process() {
    std::lock_guard guard(lock);
    if (browser) return S_OK;
    // It watches the host: when the host process ends, so does it, writing nothing.
    std::wstring command = L"\"" + browser_executable() + L"\" --host-process=" +
                           std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    CloseHandle(started.hThread);
    browser = started.hProcess;
    browser_id = started.dwProcessId;
    return S_OK;
}

DWORD browser_process_id() {
    std::lock_guard guard(lock);
    return browser_id;
}

void web_view_opened() {
    std::lock_guard guard(lock);
    ++open_web_views;
}

void web_view_closed() {
    std::lock_guard guard(lock);
    if (--open_web_views > 0 || !browser) return;
    std::thread(end_in_order, browser).detach();
    browser = nullptr;
    browser_id = 0;
}

}  // namespace standin
