// What a running program sees when Explorer starts or restarts, for the end-to-end tests:
//   taskbar-restart remove     the notification area forgets the clock's icon (Explorer died)
//   taskbar-restart announce   the new Explorer broadcasts "TaskbarCreated"
//   taskbar-restart not-ready  until this process ends, the notification area refuses icons,
//                              as it does while Explorer is still starting at login; prints
//                              "ready" once it refuses, then "refused" for each request
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace {

// Shell_NotifyIcon hands its request to the first window of this class it finds, and fails
// when that window answers 0. A window made now comes before Explorer's own in that search.
LRESULT CALLBACK refusing_tray(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
        std::fputs("refused\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

int hold_not_ready() {
    WNDCLASSW klass{};
    klass.lpfnWndProc = refusing_tray;
    klass.hInstance = GetModuleHandleW(nullptr);
    klass.lpszClassName = L"Shell_TrayWnd";
    if (!RegisterClassW(&klass)) return 1;
    HWND tray = CreateWindowExW(WS_EX_TOOLWINDOW, klass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, klass.hInstance, nullptr);
    if (!tray) return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: taskbar-restart remove|announce|not-ready\n");
        return 2;
    }
    if (std::wcscmp(argv[1], L"remove") == 0) {
        // The clock's icon: its tray window's class and the icon id the program gives it.
        HWND tray = FindWindowW(L"TzolvanClockTray", nullptr);
        if (!tray) {
            std::fwprintf(stderr, L"no tray window of the clock\n");
            return 1;
        }
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof(data);
        data.hWnd = tray;
        data.uID = 1;
        return Shell_NotifyIconW(NIM_DELETE, &data) ? 0 : 1;
    }
    if (std::wcscmp(argv[1], L"announce") == 0) {
        const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
        return message && PostMessageW(HWND_BROADCAST, message, 0, 0) ? 0 : 1;
    }
    if (std::wcscmp(argv[1], L"not-ready") == 0) return hold_not_ready();
    std::fwprintf(stderr, L"unknown step\n");
    return 2;
}
