/*
 * Keeps a one-shot timer on the wall clock and tells a cancelled timer from an expired one. open()
 * makes and arms it; once its descriptor turns readable, take() reads the outcome and arms it
 * again for the next change.
 */
#include "gtk/clock_set_timer.hpp"

#include <sys/timerfd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace tz::gtk {
namespace {

Result<> system_failure(const char* what) {
    return fail(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

Result<ClockSetTimer> ClockSetTimer::open(std::time_t expiry) {
    UniqueFd fd(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!fd) return fail(system_failure("cannot make a timer on the wall clock").error());
    ClockSetTimer timer(std::move(fd));
    if (auto armed = timer.arm(expiry); !armed) return fail(armed.error());
    return timer;
}

Result<> ClockSetTimer::arm(std::time_t expiry) {
    // The zeroed interval makes it fire once; an expiry of 0 would disarm the timer instead.
    itimerspec when{};
    when.it_value.tv_sec = expiry;
    if (timerfd_settime(fd_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) {
        return system_failure("cannot arm the timer on the wall clock");
    }
    return {};
}

Result<bool> ClockSetTimer::take() {
    std::uint64_t expirations = 0;
    bool set = false;
    // The descriptor does not block, so a call with nothing pending ends in EAGAIN and returns
    // false.
    if (read(fd_.get(), &expirations, sizeof expirations) < 0) {
        // ECANCELED: the clock was set, and the timer with it; EAGAIN: nothing to take.
        if (errno == ECANCELED) {
            set = true;
        } else if (errno != EAGAIN && errno != EINTR) {
            return fail(system_failure("cannot read the timer on the wall clock").error());
        }
    }
    if (auto armed = arm(far_expiry); !armed) return fail(armed.error());
    return set;
}

}  // namespace tz::gtk
