#pragma once
// The clock outlives its session bus. GDBus ends the process when the shared session
// connection closes unless told otherwise; the watch tells it otherwise and says once on
// standard error that the bus went. The tray's StatusNotifier item goes with the bus (the
// XEmbed icon stands in where a tray takes one) until a new bus comes, where it registers
// again (gtk/tray_sni.cpp); the clock keeps ticking.
#include <gio/gio.h>

#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {

class SessionBusWatch {
public:
    // Watches the shared session connection, if the session has a bus.
    SessionBusWatch();
    ~SessionBusWatch();
    SessionBusWatch(const SessionBusWatch&) = delete;
    SessionBusWatch& operator=(const SessionBusWatch&) = delete;

private:
    static void on_closed(GDBusConnection*, gboolean remote_peer_vanished, GError* error,
                          gpointer self);

    GObjectPtr<GDBusConnection> bus_;
};

}  // namespace tz::gtk
