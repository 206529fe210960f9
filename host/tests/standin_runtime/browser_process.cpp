#include "browser_process.hpp"

#include <mutex>
#include <string>
#include <utility>

#include "control.hpp"
#include "engine.hpp"
#include "local_storage.hpp"

namespace standin {
namespace {

// A browser shuts down in its own time: long enough that a host which does not wait misses it.
constexpr DWORD shutdown_ms = 700;

std::mutex lock;
HANDLE browser = nullptr;
HANDLE shut_down = nullptr;  // set: the browser process ends in order
DWORD browser_id = 0;
int open_web_views = 0;
std::function<void(DWORD id, bool failed)> ended_callback;

void report_end(HANDLE process, DWORD id, bool failed) {
    when_ended(process, [id, failed] {
        if (ended_callback) ended_callback(id, failed);
    });
}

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

// The browser process shuts itself down: the stand-in only says so and lets go of it. Nothing
// of ours is left running inside the host for the shutdown, as with the real runtime, whose
// browser is a process of its own: a host that ends the moment the browser has gone must not
// find a thread of ours still on its way out (a process that ends while one of its threads is
// ending can hang in its own exit).
void end_in_order(HANDLE process, DWORD id, HANDLE event) {
    SetEvent(event);
    CloseHandle(event);
    report_end(process, id, false);
}

}  // namespace

HRESULT start_browser_process() {
    std::lock_guard guard(lock);
    if (browser) return S_OK;
    static unsigned started = 0;
    const std::wstring event_name = L"Local\\TzStandinBrowserShutDown-" + std::to_wstring(GetCurrentProcessId()) +
                                    L"-" + std::to_wstring(++started);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    if (!event) return HRESULT_FROM_WIN32(GetLastError());
    // The engine's browser writes its storage itself, and has shut down once the bed answers.
    const bool engine_mode = engine::wanted();
    std::wstring command = L"\"" + browser_executable() + L"\" --host-process=" +
                           std::to_wstring(GetCurrentProcessId()) + L" --shut-down-event=" + event_name +
                           L" --shutdown-ms=" + std::to_wstring(engine_mode ? 0 : shutdown_ms);
    if (const auto file = local_storage_file(); !engine_mode && !file.empty()) {
        command += L" \"--storage-file=" + file.wstring() + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started_process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started_process)) {
        const DWORD error = GetLastError();
        CloseHandle(event);
        return HRESULT_FROM_WIN32(error);
    }
    CloseHandle(started_process.hThread);
    browser = started_process.hProcess;
    browser_id = started_process.dwProcessId;
    shut_down = event;
    return S_OK;
}

DWORD browser_process_id() {
    std::lock_guard guard(lock);
    return browser_id;
}

void on_browser_ended(std::function<void(DWORD id, bool failed)> ended) { ended_callback = std::move(ended); }

void crash_browser_process() {
    HANDLE process = nullptr;
    HANDLE event = nullptr;
    DWORD id = 0;
    {
        std::lock_guard guard(lock);
        if (!browser) return;
        process = std::exchange(browser, nullptr);
        event = std::exchange(shut_down, nullptr);
        id = std::exchange(browser_id, 0);
    }
    // Its helper processes take their time to go, as after a normal end, and nothing new is
    // staged for it to write.
    SetEvent(event);
    CloseHandle(event);
    report_end(process, id, true);
}

void web_view_opened() {
    std::lock_guard guard(lock);
    ++open_web_views;
}

void web_view_closed() {
    HANDLE process = nullptr;
    HANDLE event = nullptr;
    DWORD id = 0;
    {
        std::lock_guard guard(lock);
        if (--open_web_views > 0 || !browser) return;
        process = std::exchange(browser, nullptr);
        event = std::exchange(shut_down, nullptr);
        id = std::exchange(browser_id, 0);
    }
    if (engine::connected()) {
        // The engine's browser shuts down in its own order and time; its answer comes on the
        // thread the host runs its messages on, as the runtime's own events do.
        engine::ask({{"op", "close"}}, [process, id, event](const nlohmann::json&) { end_in_order(process, id, event); });
        return;
    }
    stage_local_storage();
    end_in_order(process, id, event);
}

}  // namespace standin
