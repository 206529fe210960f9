#pragma once
// A start that fails says so on standard error; started with a double click, a windowed
// program's standard error reaches no one, so the reason is shown in a message box as well.
#include <string_view>

namespace tz::win32 {

// Shows the reason start-up failed and waits until the user has read it.
void show_startup_failure(std::string_view title, std::string_view reason);

}  // namespace tz::win32
