// The stand-in runtime's browser process (installed as msedgewebview2.exe beside the runtime's
// EBWebView folder). It lives as long as the host process, and ends in order when the stand-in
// inside the host signals its shut-down event: it then takes its time, as a browser does, and
// commits the storage the stand-in staged for it on its way out. A host that ends without
// waiting for that takes it along, and nothing is written:
//   msedgewebview2.exe --host-process=PID --shut-down-event=NAME [--storage-file=PATH]
//                      [--shutdown-ms=N]
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// The value of `--name=value` among the arguments, or empty.
std::wstring option(int argc, wchar_t** argv, const wchar_t* name) {
    const std::wstring prefix = std::wstring(L"--") + name + L"=";
    for (int i = 1; i < argc; ++i) {
        if (std::wcsncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return argv[i] + prefix.size();
    }
    return {};
}

// The staged storage (PATH.new) replaces the committed file, whole.
void commit_storage(const std::wstring& file) {
    if (file.empty()) return;
    const std::wstring staged = file + L".new";
    if (GetFileAttributesW(staged.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    MoveFileExW(staged.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const auto host_id = static_cast<DWORD>(std::wcstoul(option(argc, argv, L"host-process").c_str(), nullptr, 10));
    const std::wstring event_name = option(argc, argv, L"shut-down-event");
    const DWORD shutdown_ms = std::wcstoul(option(argc, argv, L"shutdown-ms").c_str(), nullptr, 10);
    HANDLE host = host_id ? OpenProcess(SYNCHRONIZE, FALSE, host_id) : nullptr;
    HANDLE shut_down = event_name.empty() ? nullptr : OpenEventW(SYNCHRONIZE, FALSE, event_name.c_str());
    if (!host || !shut_down) {
        std::fwprintf(stderr, L"usage: msedgewebview2 --host-process=PID --shut-down-event=NAME "
                              L"[--storage-file=PATH] [--shutdown-ms=N] (a running process, its event)\n");
        return 2;
    }
    const HANDLE either[] = {host, shut_down};
    if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return 0;
    // Asked to end in order. A host that ends meanwhile, without waiting, takes us along.
    if (WaitForSingleObject(host, shutdown_ms) == WAIT_OBJECT_0) return 0;
    commit_storage(option(argc, argv, L"storage-file"));
    return 0;
}
