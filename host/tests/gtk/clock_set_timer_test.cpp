// The timer that tells of a set wall clock: armed far ahead with cancel-on-set, and armed
// again after whatever made it readable. Setting the real clock is not done in a test: the
// cancellation itself (read failing with ECANCELED) is the kernel's, taken as documented.
#include "gtk/clock_set_timer.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/timerfd.h>

#include <ctime>

namespace tz::gtk {
namespace {

// Seconds until the timer expires, as the kernel has it armed.
std::time_t seconds_left(const ClockSetTimer& timer) {
    itimerspec armed{};
    EXPECT_EQ(timerfd_gettime(timer.fd(), &armed), 0);
    return armed.it_value.tv_sec;
}

bool readable(const ClockSetTimer& timer, int wait_ms) {
    pollfd watched{.fd = timer.fd(), .events = POLLIN, .revents = 0};
    return poll(&watched, 1, wait_ms) == 1 && (watched.revents & POLLIN);
}

constexpr std::time_t years_of_seconds = 100LL * 365 * 24 * 3600;

TEST(ClockSetTimer, IsArmedFarAheadAndWakesNobodyUntilTheClockIsSet) {
    auto timer = ClockSetTimer::open();
    ASSERT_TRUE(timer) << timer.error();
    EXPECT_GT(seconds_left(*timer), years_of_seconds);
    EXPECT_FALSE(readable(*timer, 0));
    // Taking when nothing happened is no set clock, and leaves it armed.
    auto taken = timer->take();
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_FALSE(*taken);
    EXPECT_GT(seconds_left(*timer), years_of_seconds);
}

TEST(ClockSetTimer, AnExpiryIsNoSetClockAndArmsItFarAheadAgain) {
    auto timer = ClockSetTimer::open(std::time(nullptr) + 1);
    ASSERT_TRUE(timer) << timer.error();
    EXPECT_LE(seconds_left(*timer), 1);
    // The expiry is awaited, never slept for; a minute bounds a machine that is very busy.
    ASSERT_TRUE(readable(*timer, 60'000)) << "the near timer never expired";
    auto taken = timer->take();
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_FALSE(*taken);
    EXPECT_GT(seconds_left(*timer), years_of_seconds);
    EXPECT_FALSE(readable(*timer, 0));
}

}  // namespace
}  // namespace tz::gtk
