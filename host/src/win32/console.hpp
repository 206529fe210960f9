#pragma once

namespace tz::win32 {

// A windowed program has no console: when its standard error leads nowhere, write it to the
// console of the terminal that started the program, if one did, so that a start from a
// terminal shows why the program ended. A redirected standard error is left alone.
// Returns whether standard error now reaches anyone (a redirection or a console).
bool attach_parent_console();

}  // namespace tz::win32
