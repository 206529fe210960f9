#pragma once
// What each platform's backend defines once: the Linux backend (host/src/gtk/) and the
// Windows backend (host/src/win32/). main.cpp hands the backend to the start-up flow.
#include <memory>

#include "core/backend.hpp"
#include "core/request_key.hpp"

namespace tz {

// The primitives of the platform this executable was built for.
std::unique_ptr<Backend> make_platform_backend();

// The system's source of secret random bytes (getrandom on Linux, the system's preferred
// generator on Windows).
RandomSource system_random_source();

// Lets standard output reach the terminal the program was started from, where a windowed
// program is given none (Windows); elsewhere it reaches it already.
void attach_terminal_output();

}  // namespace tz
