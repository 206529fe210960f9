// Starts a program as a shell starts it with a place for its first window, for the end-to-end
// tests: STARTUPINFO's position (STARTF_USEPOSITION), which the system gives to the program's
// first overlapped window created at CW_USEDEFAULT. Waits for the program and ends with its
// exit status.
//   start-placed X Y PROGRAM [ARGUMENT ...]
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: start-placed X Y PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    std::wstring command;
    for (int i = 3; i < argc; ++i) {
        if (!command.empty()) command += L' ';
        command += L'"' + std::wstring(argv[i]) + L'"';
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USEPOSITION;
    startup.dwX = static_cast<DWORD>(std::wcstol(argv[1], nullptr, 10));
    startup.dwY = static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10));
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", argv[3], GetLastError());
        return 1;
    }
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    return static_cast<int>(status);
}
