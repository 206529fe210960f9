#include "core/reload_backoff.hpp"

#include <algorithm>

namespace tz {

std::optional<std::chrono::milliseconds> ReloadBackoff::after_death(Clock::time_point now) {
    if (last_load_ && now - *last_load_ >= limits_.healthy_after) deaths_ = 0;
    ++deaths_;
    if (deaths_ > limits_.attempts) return std::nullopt;
    if (deaths_ == 1) return std::chrono::milliseconds(0);
    auto pause = limits_.first_pause;
    for (int i = 2; i < deaths_ && pause < limits_.longest_pause; ++i) pause *= 2;
    return std::min(pause, limits_.longest_pause);
}

}  // namespace tz
