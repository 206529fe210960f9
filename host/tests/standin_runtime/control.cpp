#include <winsock2.h>  // before windows.h

#include "control.hpp"
#include "socket_lines.hpp"

#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace standin {
namespace {

constexpr UINT run_task = WM_APP + 1;

constexpr UINT_PTR ended_timer = 1;
constexpr UINT ended_check_ms = 20;

HWND ui_window = nullptr;
std::vector<std::pair<HANDLE, std::function<void()>>> watched;  // UI thread only
std::mutex record_lock;
nlohmann::json events = nlohmann::json::array();

LRESULT CALLBACK ui_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == run_task) {
        // post_to_ui allocated this copy of the task; ownership came with the message and ends
        // here.
        auto* task = reinterpret_cast<std::function<void()>*>(lparam);
        (*task)();
        delete task;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Windows delivers a window's messages to the thread that created it, so the first caller fixes
// the thread on which tasks and callbacks run.
void make_ui_window() {
    if (ui_window) return;
    WNDCLASSW klass{};
    klass.lpfnWndProc = ui_proc;
    klass.hInstance = GetModuleHandleW(nullptr);
    klass.lpszClassName = L"TzStandinRuntimeControl";
    RegisterClassW(&klass);
    ui_window = CreateWindowExW(0, klass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                klass.hInstance, nullptr);
}

void CALLBACK look_at_ended(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    // Gathered first and run after the loop: a callback that calls when_ended grows `watched`,
    // which would invalidate the iterator.
    std::vector<std::function<void()>> due;
    for (auto it = watched.begin(); it != watched.end();) {
        if (WaitForSingleObject(it->first, 0) != WAIT_OBJECT_0) {
            ++it;
            continue;
        }
        CloseHandle(it->first);
        due.push_back(std::move(it->second));
        it = watched.erase(it);
    }
    // Stopped before the callbacks run, as one of them may start the timer again through
    // when_ended; stopping it afterwards would kill that new timer.
    if (watched.empty()) KillTimer(hwnd, id);
    for (auto& then : due) then();  // may watch another process
}

// One test connection at a time; each line in, one line out.
void serve(SOCKET listener, Command run) {
    for (;;) {
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        read_lines(client, [&](const std::string& line) {
            std::promise<nlohmann::json> answer;
            auto result = answer.get_future();
            // The captured references stay valid because this thread waits in result.get() until
            // the task has set the answer.
            post_to_ui([&] {
                // Malformed JSON or a throwing command becomes an error answer, so the test still
                // gets its line.
                try {
                    answer.set_value(run(nlohmann::json::parse(line)));
                } catch (const std::exception& error) {
                    answer.set_value({{"error", error.what()}});
                }
            });
            return send_all(client, result.get().dump() + "\n");
        });
        closesocket(client);
    }
}

}  // namespace

void post_to_ui(std::function<void()> task) {
    PostMessageW(ui_window, run_task, 0,
                 reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

void when_ended(HANDLE process, std::function<void()> then) {
    make_ui_window();
    watched.emplace_back(process, std::move(then));
    // The fixed id makes a repeated call restart the one timer instead of adding another.
    SetTimer(ui_window, ended_timer, ended_check_ms, look_at_ended);
}

void record(nlohmann::json event) {
    std::lock_guard lock(record_lock);
    events.push_back(std::move(event));
}

nlohmann::json recorded() {
    std::lock_guard lock(record_lock);
    return events;
}

void start_control(Command run) {
    make_ui_window();
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    int length = sizeof(address);
    if (listener == INVALID_SOCKET ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "standin runtime: cannot listen for the test\n");
        return;
    }
    wchar_t port_file[MAX_PATH];
    if (GetEnvironmentVariableW(L"TZ_STANDIN_PORT_FILE", port_file, MAX_PATH)) {
        // Written whole under another name first: the test never reads half a number.
        const std::wstring partial = std::wstring(port_file) + L".part";
        if (FILE* file = _wfopen(partial.c_str(), L"w")) {
            std::fprintf(file, "%u\n", ntohs(address.sin_port));
            std::fclose(file);
            MoveFileExW(partial.c_str(), port_file, MOVEFILE_REPLACE_EXISTING);
        }
    }
    std::thread(serve, listener, std::move(run)).detach();
}

}  // namespace standin
