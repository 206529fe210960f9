#pragma once
// One argument of the command line a desktop entry starts the program with, quoted so that
// the desktop reading the entry gets back exactly that argument. Only ASCII characters are
// special to it, so UTF-8 text passes through unchanged.
#include <string>
#include <string_view>

namespace tz::gtk {

// For a desktop entry's Exec value (before the key file's own escapes): quoted when it carries
// a reserved character, with `"`, `` ` ``, `$` and `\` escaped inside the quotes; `%` doubled,
// since field codes are expanded after unquoting.
std::string exec_argument(std::string_view argument);

}  // namespace tz::gtk
