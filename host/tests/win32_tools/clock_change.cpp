// Tells the clock's window what Windows tells every top-level window when the wall clock
// jumps, for the end-to-end tests: WM_TIMECHANGE (the time was set), or WM_POWERBROADCAST with
// PBT_APMRESUMEAUTOMATIC (the system woke) or PBT_APMSUSPEND (it is about to sleep). Ends with
// 0 once the window has taken the message.
//   clock-change set|resume|suspend
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    const wchar_t* what = argc == 2 ? argv[1] : L"";
    UINT message = WM_POWERBROADCAST;
    WPARAM event = 0;
    if (std::wcscmp(what, L"set") == 0) {
        message = WM_TIMECHANGE;
    } else if (std::wcscmp(what, L"resume") == 0) {
        event = PBT_APMRESUMEAUTOMATIC;
    } else if (std::wcscmp(what, L"suspend") == 0) {
        event = PBT_APMSUSPEND;
    } else {
        std::fwprintf(stderr, L"usage: clock-change set|resume|suspend\n");
        return 2;
    }
    HWND clock = FindWindowW(L"TzolvanClockWindow", nullptr);
    if (!clock) {
        std::fwprintf(stderr, L"no window of the clock\n");
        return 1;
    }
    if (!SendMessageTimeoutW(clock, message, event, 0, SMTO_ABORTIFHUNG, 15000, nullptr)) {
        std::fwprintf(stderr, L"the clock did not take the message\n");
        return 1;
    }
    return 0;
}
