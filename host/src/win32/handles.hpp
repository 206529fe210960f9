#pragma once
// Registry keys and GDI objects that close themselves.
#include <windows.h>

#include <memory>
#include <type_traits>

namespace tz::win32 {

struct RegistryKeyClose {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyClose>;

struct GdiObjectDelete {
    void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
// An HBITMAP, HRGN, ... that is deleted with DeleteObject.
template <class Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDelete>;

}  // namespace tz::win32
