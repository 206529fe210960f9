// The system's preferred generator through BCryptGenRandom: no algorithm handle to open.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>

#include "core/platform.hpp"

namespace tz {

RandomSource system_random_source() {
    return [](std::span<std::uint8_t> buffer) -> Result<std::size_t> {
        // One call fills at most a ULONG's worth; the caller reads again for the rest.
        const auto size = static_cast<ULONG>(std::min<std::size_t>(buffer.size(), 0x7fffffff));
        if (size == 0) return 0;
        NTSTATUS status = BCryptGenRandom(nullptr, buffer.data(), size,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0) {
            char text[64];
            std::snprintf(text, sizeof text, "BCryptGenRandom failed with status 0x%08lx",
                          static_cast<unsigned long>(status));
            return fail(text);
        }
        return static_cast<std::size_t>(size);
    };
}

}  // namespace tz
