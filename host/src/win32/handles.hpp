#pragma once
// Windows handles that close themselves.
#include <windows.h>

#include "core/unique_handle.hpp"

namespace tz::win32 {

using RegistryKey = UniqueHandle<HKEY, RegCloseKey>;
using KernelHandle = UniqueHandle<HANDLE, CloseHandle>;  // a process, a mutex, ...
using IconHandle = UniqueHandle<HICON, DestroyIcon>;
using MenuHandle = UniqueHandle<HMENU, DestroyMenu>;
// An HBITMAP, HRGN, ... that is deleted with DeleteObject.
template <class Handle>
using GdiObject = UniqueHandle<Handle, DeleteObject>;
using WindowHandle = UniqueHandle<HWND, DestroyWindow>;
using LibraryHandle = UniqueHandle<HMODULE, FreeLibrary>;
// A buffer the system allocated with LocalAlloc (FormatMessageW's text, ...).
template <class Pointer>
using LocalMemory = UniqueHandle<Pointer, LocalFree>;

inline void release_screen_dc(HDC dc) { ReleaseDC(nullptr, dc); }
// The screen's device context (GetDC(nullptr)).
using ScreenDc = UniqueHandle<HDC, release_screen_dc>;

// A timer of a window (SetTimer), killed when its holder goes.
class WindowTimer {
public:
    WindowTimer() = default;
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;
    ~WindowTimer() { stop(); }

    // Whether it runs: every `ms` milliseconds `window` gets WM_TIMER for `id`, or `proc` is called.
    bool start(HWND window, UINT_PTR id, UINT ms, TIMERPROC proc = nullptr) {
        stop();
        if (!SetTimer(window, id, ms, proc)) return false;
        window_ = window;
        id_ = id;
        return true;
    }
    void stop() {
        if (window_) KillTimer(window_, id_);
        window_ = nullptr;
    }
    explicit operator bool() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
    UINT_PTR id_ = 0;
};

}  // namespace tz::win32
