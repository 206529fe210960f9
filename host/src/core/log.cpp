#include "core/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tz {

void log_line(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    // Written at once, so lines of other threads or processes do not cut into it.
    std::fprintf(stderr, "tzolvan-clock: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace tz
