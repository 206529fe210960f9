#pragma once
// Tells when the wall clock may have jumped on Linux: the kernel cancels a timer when the
// clock is set (gtk/clock_set_timer.hpp), logind says PrepareForSleep(false) on the system
// bus when the machine has woken, and /etc/localtime is replaced when the system's zone
// changes. A part that cannot be had (no system bus) is left out with one line on stderr.
#include <gio/gio.h>

#include <functional>
#include <optional>

#include "core/page_events.hpp"
#include "gtk/clock_set_timer.hpp"
#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {

class ClockWatch {
public:
    explicit ClockWatch(std::function<void(ClockChange)> changed);
    ~ClockWatch();
    ClockWatch(const ClockWatch&) = delete;
    ClockWatch& operator=(const ClockWatch&) = delete;

private:
    void watch_clock_sets();
    void watch_sleep();
    void watch_zone();

    std::function<void(ClockChange)> changed_;
    std::optional<ClockSetTimer> set_timer_;
    SourceId set_source_;
    GObjectPtr<GCancellable> cancellable_;
    GObjectPtr<GDBusConnection> system_bus_;
    guint sleep_subscription_ = 0;
    GObjectPtr<GFileMonitor> zone_monitor_;
};

}  // namespace tz::gtk
