#pragma once
// The host speaks UTF-8; Win32 speaks UTF-16.
#include <string>
#include <string_view>

namespace tz::win32 {

// UTF-16 from UTF-8; bytes that are not UTF-8 become U+FFFD.
std::wstring widened(std::string_view utf8);
// UTF-8 from UTF-16; unpaired surrogates become U+FFFD.
std::string narrowed(std::wstring_view utf16);

}  // namespace tz::win32
