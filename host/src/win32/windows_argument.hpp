#pragma once
// One argument of the command line the Run key starts the program with, quoted so that
// Windows gives back exactly that argument. Only ASCII characters are special to it, so
// UTF-16 text passes through unchanged.
#include <string>
#include <string_view>

namespace tz::win32 {

// Quoted as CommandLineToArgvW reads it back: when it is empty or has spaces, tabs or quotes;
// backslashes doubled only where they come before a quote.
std::wstring windows_argument(std::wstring_view argument);

}  // namespace tz::win32
