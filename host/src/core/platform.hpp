#pragma once
// What each platform's backend supplies to the platform-free host. The Linux backend
// (host/src/gtk/) and the Windows backend (host/src/win32/) each define these once.
#include <memory>

#include "core/request_key.hpp"
#include "core/backend.hpp"

namespace tz {

// The primitives of the platform this executable was built for.
std::unique_ptr<Backend> make_platform_backend();

// The system's source of secret random bytes (getrandom on Linux, the system's preferred
// generator on Windows).
RandomSource system_random_source();

}  // namespace tz
