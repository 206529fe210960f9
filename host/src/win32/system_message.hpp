#pragma once
// The system's own description of a Win32 error code, for error texts the page shows.
#include <string>

namespace tz::win32 {

// "Access is denied. (5)"; the number alone when the system has no text for it.
std::string system_message(unsigned long code);

}  // namespace tz::win32
