#pragma once
// The host's lines on standard error: "tzolvan-clock: " and the text, one whole line at a time.

namespace tz {

[[gnu::format(printf, 1, 2)]] void log_line(const char* format, ...);

}  // namespace tz
