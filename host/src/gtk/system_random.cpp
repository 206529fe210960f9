// getrandom(2): the kernel's generator, which blocks only until it was first seeded.
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "core/platform.hpp"

namespace tz {

RandomSource system_random_source() {
    return [](std::span<std::uint8_t> buffer) -> Result<std::size_t> {
        for (;;) {
            auto got = getrandom(buffer.data(), buffer.size(), 0);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) return fail(std::strerror(errno));
        }
    };
}

}  // namespace tz
