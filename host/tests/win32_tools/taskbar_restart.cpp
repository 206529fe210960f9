// What a running program sees when Explorer restarts, for the end-to-end tests:
//   taskbar-restart remove    the notification area forgets the clock's icon (Explorer died)
//   taskbar-restart announce  the new Explorer broadcasts "TaskbarCreated"
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: taskbar-restart remove|announce\n");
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
    std::fwprintf(stderr, L"unknown step\n");
    return 2;
}
