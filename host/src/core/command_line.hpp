#pragma once
// One argument of the command line a login entry starts the program with, quoted so that the
// system reading the entry gets back exactly that argument. Only ASCII characters are special
// to either reader, so UTF-8 and UTF-16 text pass through unchanged.
#include <string>
#include <string_view>

namespace tz {

// For a desktop entry's Exec value (before the key file's own escapes): quoted when it carries
// a reserved character, with `"`, `` ` ``, `$` and `\` escaped inside the quotes; `%` doubled,
// since field codes are expanded after unquoting.
std::string exec_argument(std::string_view argument);

// For a Windows command line, as CommandLineToArgvW reads it back: quoted when it is empty or
// has spaces, tabs or quotes; backslashes doubled only where they come before a quote.
std::wstring windows_argument(std::wstring_view argument);

}  // namespace tz
