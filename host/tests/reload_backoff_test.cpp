/*
 * Checks how long to wait before a page that died is loaded again, and when to stop trying. The
 * tests tell the object when a page loaded and when it died, using made-up times, so nothing
 * sleeps and the results do not depend on the machine.
 */
#include "core/reload_backoff.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tz {
namespace {

using namespace std::chrono_literals;
using Clock = ReloadBackoff::Clock;

// Two seconds of uptime is far below the healthy limit, so the deaths add up: the first reload is
// immediate, then the pause doubles from 1000 to 4000 ms and stays there. Six attempts are
// granted, so the seventh death gets no pause.
TEST(ReloadBackoff, QuickDeathsPauseLongerEachTimeThenGiveUp) {
    ReloadBackoff backoff({.attempts = 6, .first_pause = 1000ms, .longest_pause = 4000ms,
                           .healthy_after = 60s});
    auto now = Clock::time_point{} + 1h;
    std::vector<std::optional<std::chrono::milliseconds>> pauses;
    for (int i = 0; i < 7; ++i) {
        backoff.loaded(now);
        now += 2s;  // dies shortly after each load
        pauses.push_back(backoff.after_death(now));
    }
    const std::vector<std::optional<std::chrono::milliseconds>> expected{
        0ms, 1000ms, 2000ms, 4000ms, 4000ms, 4000ms, std::nullopt};
    EXPECT_EQ(pauses, expected);
}

// With two attempts a third death in a row would get nullopt. An uptime of exactly 60 s already
// counts as healthy.
TEST(ReloadBackoff, APageThatStayedUpStartsTheCountAfresh) {
    ReloadBackoff backoff({.attempts = 2, .first_pause = 1000ms, .longest_pause = 4000ms,
                           .healthy_after = 60s});
    auto now = Clock::time_point{} + 1h;
    backoff.loaded(now);
    EXPECT_EQ(backoff.after_death(now + 1s), 0ms);
    backoff.loaded(now + 1s);
    EXPECT_EQ(backoff.after_death(now + 2s), 1000ms);
    backoff.loaded(now + 3s);
    // up for a minute: this death is the first of a new run, not the third of the old one
    EXPECT_EQ(backoff.after_death(now + 3s + 60s), 0ms);
    EXPECT_EQ(backoff.deaths_in_a_row(), 1);
}

// The second death comes without a load in between and still counts, which uses up the single
// attempt.
TEST(ReloadBackoff, ResetGivesAStoppedPageAnotherRun) {
    ReloadBackoff backoff({.attempts = 1, .first_pause = 1000ms, .longest_pause = 4000ms,
                           .healthy_after = 60s});
    auto now = Clock::time_point{} + 1h;
    backoff.loaded(now);
    EXPECT_EQ(backoff.after_death(now), 0ms);
    EXPECT_EQ(backoff.after_death(now), std::nullopt);
    backoff.reset();
    EXPECT_EQ(backoff.after_death(now), 0ms);
}

// Captures each report separately, so a missing or doubled line shows at its own death.
TEST(ReloadBackoff, SaysEachDeathInOneLineAndWhenItGivesUp) {
    ReloadBackoff backoff({.attempts = 2, .first_pause = 1000ms, .longest_pause = 4000ms,
                           .healthy_after = 60s});
    auto now = Clock::time_point{} + 1h;
    backoff.loaded(now);
    std::vector<std::string> lines;
    for (int death = 0; death < 3; ++death) {
        testing::internal::CaptureStderr();
        backoff.report_death("the page's web process crashed", now);
        lines.push_back(testing::internal::GetCapturedStderr());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "tzolvan-clock: the page's web process crashed; loading the page again in 0 ms\n",
                         "tzolvan-clock: the page's web process crashed; loading the page again in 1000 ms\n",
                         "tzolvan-clock: the page's web process crashed again, 3 times in a row; not "
                         "loading it again until the program is started anew\n"}));
}

}  // namespace
}  // namespace tz
