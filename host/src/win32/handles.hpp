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
using LibraryHandle = UniqueHandle<HMODULE, FreeLibrary>;
// A buffer the system allocated with LocalAlloc (FormatMessageW's text, ...).
template <class Pointer>
using LocalMemory = UniqueHandle<Pointer, LocalFree>;

}  // namespace tz::win32
