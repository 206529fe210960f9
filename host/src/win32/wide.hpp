/*
 * Converts whole strings between UTF-8 and UTF-16 by calling the Windows conversion twice, first
 * to measure the result and then to fill a string of that size.
 */
#pragma once
// UTF-8 (the host's own strings) to and from UTF-16 (Windows' strings).
#include <windows.h>

#include <string>
#include <string_view>

namespace tz::win32 {

inline std::wstring widen(std::string_view text) {
    // Windows treats an input length of 0 as an error, so an empty text is answered here.
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
    // The input length is given, so `size` counts no terminating null: "é" is 2 bytes in and 1
    // unit out.
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Unpaired surrogates become U+FFFD.
inline std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        size, nullptr, nullptr);
    return narrow;
}

}  // namespace tz::win32
