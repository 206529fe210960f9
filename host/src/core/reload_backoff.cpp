#include "core/reload_backoff.hpp"

#include <algorithm>
#include <string>

#include "core/log.hpp"

namespace tz {

std::optional<std::chrono::milliseconds> ReloadBackoff::after_death(Clock::time_point now) {
    // Without a recorded load the count is kept.
    if (last_load_ && now - *last_load_ >= limits_.healthy_after) deaths_ = 0;
    ++deaths_;
    if (deaths_ > limits_.attempts) return std::nullopt;
    if (deaths_ == 1) return std::chrono::milliseconds(0);
    auto pause = limits_.first_pause;
    // With the default limits, deaths one to five give 0, 1000, 2000, 4000 and 8000 ms, and the
    // sixth gives nothing.
    for (int i = 2; i < deaths_ && pause < limits_.longest_pause; ++i) pause *= 2;
    return std::min(pause, limits_.longest_pause);
}

std::optional<std::chrono::milliseconds> ReloadBackoff::report_death(std::string_view what,
                                                                   Clock::time_point now,
                                                                   std::string_view until) {
    const auto pause = after_death(now);
    const std::string told(what);
    if (!pause) {
        const std::string when(until);
        log_line("%s again, %d times in a row; not loading it again %s", told.c_str(), deaths_,
                 when.c_str());
    } else {
        log_line("%s; loading the page again in %lld ms", told.c_str(),
                 static_cast<long long>(pause->count()));
    }
    return pause;
}

}  // namespace tz
