// Ends the user's session for the clock as Windows does at log-off, and as Restart Manager does
// when an installer must replace the running program, for the end-to-end tests: asks the
// clock's window WM_QUERYENDSESSION, then sends WM_ENDSESSION. Prints the window's answer to
// the question (1: it may end) and ends with 0 once the message is delivered.
//   end-session [close-app]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    const bool close_app = argc == 2 && std::wcscmp(argv[1], L"close-app") == 0;
    if (argc > 2 || (argc == 2 && !close_app)) {
        std::fwprintf(stderr, L"usage: end-session [close-app]\n");
        return 2;
    }
    HWND clock = FindWindowW(L"TzolvanClockWindow", nullptr);
    if (!clock) {
        std::fwprintf(stderr, L"no window of the clock\n");
        return 1;
    }
    const LPARAM why = close_app ? ENDSESSION_CLOSEAPP : 0;
    DWORD_PTR may_end = 0;
    if (!SendMessageTimeoutW(clock, WM_QUERYENDSESSION, 0, why, SMTO_ABORTIFHUNG, 5000, &may_end)) {
        std::fwprintf(stderr, L"the clock did not answer WM_QUERYENDSESSION\n");
        return 1;
    }
    std::printf("%d\n", may_end ? 1 : 0);
    std::fflush(stdout);
    // The clock may end before it answers: the send is delivered either way.
    SendMessageTimeoutW(clock, WM_ENDSESSION, TRUE, why, SMTO_ABORTIFHUNG, 15000, nullptr);
    return 0;
}
