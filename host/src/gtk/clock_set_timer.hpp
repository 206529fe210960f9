#pragma once
// The kernel's word that the wall clock was set (by the user, by time synchronisation): a
// timer on the wall clock, armed far ahead with TFD_TIMER_CANCEL_ON_SET, is cancelled by
// every discontinuous change of that clock, and its descriptor becomes readable. Nothing
// wakes the program otherwise.
#include <ctime>

#include "core/result.hpp"
#include "gtk/unique_fd.hpp"

namespace tz::gtk {

class ClockSetTimer {
public:
    // Far enough ahead never to come, near enough for every C library's time_t.
    static constexpr std::time_t far_expiry = 7258118400;  // 2200-01-01T00:00:00Z

    // A timer armed at `expiry` (seconds since 1970 on the wall clock); tests pass a near one.
    static Result<ClockSetTimer> open(std::time_t expiry = far_expiry);

    // Readable when the clock was set (or, never in use, the timer expired).
    int fd() const { return fd_.get(); }

    // Takes what made the descriptor readable and arms the timer again at `far_expiry`:
    // true when the clock was set, false when the timer merely expired or nothing happened.
    Result<bool> take();

private:
    explicit ClockSetTimer(UniqueFd fd) : fd_(std::move(fd)) {}
    Result<> arm(std::time_t expiry);

    UniqueFd fd_;
};

}  // namespace tz::gtk
