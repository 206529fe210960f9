#pragma once
// The system's own description of a Win32 error code, for error texts the page shows.
#include <string>

#include "core/result.hpp"

namespace tz::win32 {

// "Access is denied. (5)"; the number alone when the system has no text for it.
std::string system_message(unsigned long code);

// Nothing for a COM call that succeeded; else "<what> failed with 0x80070005".
Result<> com_result(long hr, const char* what);

}  // namespace tz::win32
