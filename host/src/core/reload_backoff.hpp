#pragma once
// When to load the page again after its web content process died: at once the first time,
// then with a growing pause while it keeps dying, and not at all after a few quick deaths in
// a row. A page that stayed up for a while starts the count afresh.
#include <chrono>
#include <optional>
#include <string_view>

namespace tz {

class ReloadBackoff {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int attempts = 5;                                  // quick deaths in a row before giving up
        std::chrono::milliseconds first_pause{1000};       // before the second attempt
        std::chrono::milliseconds longest_pause{16000};
        std::chrono::milliseconds healthy_after{60000};    // up this long: the count starts again
    };

    ReloadBackoff() = default;
    explicit ReloadBackoff(Limits limits) : limits_(limits) {}

    // The web process died at `now`: how long to wait before the next load, or nothing when
    // the page keeps dying and the host should stop trying.
    std::optional<std::chrono::milliseconds> after_death(Clock::time_point now);

    // The same, and says so on standard error in one line: `what` is the death as the
    // platform tells it ("the page's web process crashed"); `until` says what brings the page
    // back once the host has stopped trying.
    std::optional<std::chrono::milliseconds> report_death(
        std::string_view what, Clock::time_point now,
        std::string_view until = "until the program is started anew");

    // A load was asked for at `now` (the count of quick deaths runs from it).
    void loaded(Clock::time_point now) { last_load_ = now; }

    // Someone asked for the page again (the user started the program once more): try anew.
    void reset() { deaths_ = 0; }

    int deaths_in_a_row() const { return deaths_; }
    const Limits& limits() const { return limits_; }

private:
    Limits limits_;
    int deaths_ = 0;
    std::optional<Clock::time_point> last_load_;
};

}  // namespace tz
