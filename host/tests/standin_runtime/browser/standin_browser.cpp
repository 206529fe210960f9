// The stand-in runtime's browser process (installed as msedgewebview2.exe beside the runtime's
// EBWebView folder). The stand-in DLL does the work inside the host and ends this process when
// the browser shuts down in order; on its own it only lives as long as the host process:
//   msedgewebview2.exe --host-process=PID
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    constexpr wchar_t option[] = L"--host-process=";
    DWORD host = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::wcsncmp(argv[i], option, std::wcslen(option)) == 0) {
            host = static_cast<DWORD>(std::wcstoul(argv[i] + std::wcslen(option), nullptr, 10));
        }
    }
    HANDLE process = host ? OpenProcess(SYNCHRONIZE, FALSE, host) : nullptr;
    if (!process) {
        std::fwprintf(stderr, L"usage: msedgewebview2 --host-process=PID (a running process)\n");
        return 2;
    }
    WaitForSingleObject(process, INFINITE);
    return 0;
}
