/*
 * Joins three sources of clock news into one callback: a cancelled timer gives ClockChange::set,
 * logind's wake signal gives resumed, and a replaced /etc/localtime gives zone. The constructor
 * starts the watches one by one, and one that cannot start leaves the others working. The GLib
 * callbacks hold the object as a bare pointer, so they have to be detached before it goes. They
 * are delivered by the GLib main loop, which must run for anything to be reported.
 */
#include "gtk/clock_watch.hpp"

#include <glib-unix.h>

#include "core/log.hpp"

namespace tz::gtk {
namespace {

constexpr const char* logind_name = "org.freedesktop.login1";
constexpr const char* logind_path = "/org/freedesktop/login1";
constexpr const char* logind_manager = "org.freedesktop.login1.Manager";
constexpr const char* system_zone_file = "/etc/localtime";

}  // namespace

ClockWatch::ClockWatch(std::function<void(ClockChange)> changed)
    : changed_(std::move(changed)), cancellable_(g_cancellable_new()) {
    watch_clock_sets();
    watch_sleep();
    watch_zone();
}

ClockWatch::~ClockWatch() {
    // A bus request still under way then ends as cancelled, and on_bus returns without touching
    // this object, which may be gone by that time.
    g_cancellable_cancel(cancellable_.get());
    // Unsubscribing needs the bus connection, so it happens here, while that member is still
    // alive.
    if (sleep_subscription_) g_dbus_connection_signal_unsubscribe(system_bus_.get(), sleep_subscription_);
    if (zone_monitor_) g_signal_handlers_disconnect_by_data(zone_monitor_.get(), this);
}

void ClockWatch::watch_clock_sets() {
    auto timer = ClockSetTimer::open();
    if (!timer) {
        log_line("a set clock shows at the next minute only: %s", timer.error().c_str());
        return;
    }
    // The timer goes into its member before the source is added, since the callback reads it from
    // there. Declared ahead of set_source_, it is also destroyed after it.
    set_timer_.emplace(std::move(*timer));
    auto on_readable = +[](gint, GIOCondition, gpointer data) -> gboolean {
        auto* self = static_cast<ClockWatch*>(data);
        auto set = self->set_timer_->take();
        if (!set) {
            log_line("a set clock shows at the next minute only: %s", set.error().c_str());
            static_cast<void>(self->set_source_.release());  // it ends as it returns
            return G_SOURCE_REMOVE;
        }
        if (*set) self->changed_(ClockChange::set);
        return G_SOURCE_CONTINUE;
    };
    set_source_.reset(g_unix_fd_add(set_timer_->fd(), G_IO_IN, on_readable, this));
}

void ClockWatch::watch_sleep() {
    auto on_bus = +[](GObject*, GAsyncResult* result, gpointer data) {
        GErrorPtr error;
        GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, error.out()));
        if (!bus) {
            if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                log_line("a wake from sleep shows at the next minute only: no system bus (%s)",
                         error->message);
            }
            return;
        }
        auto* self = static_cast<ClockWatch*>(data);
        self->system_bus_ = std::move(bus);
        auto on_signal = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer data) {
            // g_variant_get needs a value of exactly the type it is told, so a signal of another
            // shape is dropped first.
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
            gboolean going_to_sleep = TRUE;
            g_variant_get(parameters, "(b)", &going_to_sleep);
            if (!going_to_sleep) static_cast<ClockWatch*>(data)->changed_(ClockChange::resumed);
        };
        self->sleep_subscription_ = g_dbus_connection_signal_subscribe(
            self->system_bus_.get(), logind_name, logind_manager, "PrepareForSleep", logind_path,
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, self, nullptr);
    };
    // The bus is reached off the loop: a slow or missing one does not hold up the start.
    g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_.get(), on_bus, this);
}

void ClockWatch::watch_zone() {
    const GObjectPtr<GFile> file(g_file_new_for_path(system_zone_file));
    // Watching moves makes a file renamed into place arrive as RENAMED or MOVED_IN, which
    // on_change looks for.
    zone_monitor_.reset(g_file_monitor_file(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    if (!zone_monitor_) return;  // no zone file to watch: the zone comes from elsewhere
    auto on_change = +[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
        // Replacing the file (a new link, a copy moved in place) ends in one of these.
        if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT || event == G_FILE_MONITOR_EVENT_CREATED ||
            event == G_FILE_MONITOR_EVENT_MOVED_IN || event == G_FILE_MONITOR_EVENT_RENAMED) {
            // One replacement can raise several of these events, so changed_ may run more than
            // once for it.
            static_cast<ClockWatch*>(data)->changed_(ClockChange::zone);
        }
    };
    g_signal_connect(zone_monitor_.get(), "changed", G_CALLBACK(on_change), this);
}

}  // namespace tz::gtk
