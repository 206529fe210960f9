#include "gtk/session_bus_watch.hpp"

#include "core/log.hpp"

namespace tz::gtk {

SessionBusWatch::SessionBusWatch() {
    // Before anything else takes the shared connection: the flag is the connection's own.
    bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus_) return;
    g_dbus_connection_set_exit_on_close(bus_.get(), FALSE);
    g_signal_connect(bus_.get(), "closed", G_CALLBACK(on_closed), this);
}

SessionBusWatch::~SessionBusWatch() {
    if (bus_) g_signal_handlers_disconnect_by_data(bus_.get(), this);
}

void SessionBusWatch::on_closed(GDBusConnection*, gboolean, GError* error, gpointer) {
    // "closed" comes once per connection, so this is said once.
    log_line("the session bus has gone (%s); the clock runs on, without its StatusNotifier "
             "tray icon until a bus comes back and without catching a second start",
             error ? error->message : "closed");
}

}  // namespace tz::gtk
