/*
 * Uses GtkApplication registration to decide which process is the primary one. The constructor
 * claims the identifier, and runs_elsewhere() then tells whether another process already held it.
 * Activating from that later process emits "activate" in the primary, where on_activate runs the
 * stored handler.
 */
#include "gtk/single_instance.hpp"

#include <cstdio>

#include "core/log.hpp"

namespace tz::gtk {

SingleInstance::SingleInstance(const std::string& identifier) {
    application_.reset(gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate), this);
    GErrorPtr error;
    if (!g_application_register(application(), nullptr, error.out())) {
        // Not fatal: the clock still works, only a second start is not caught.
        log_line("cannot claim %s on the session bus: %s",
                 identifier.c_str(), error ? error->message : "unknown error");
    }
}

bool SingleInstance::runs_elsewhere() const {
    // Remoteness is defined only after registration, so that is tested first; a failed claim gives
    // false.
    return g_application_get_is_registered(application()) && g_application_get_is_remote(application());
}

void SingleInstance::ask_running_instance_to_show() {
    g_application_activate(application());
    if (GDBusConnection* bus = g_application_get_dbus_connection(application())) {
        // The activation may still be queued on the connection; exiting before a flush could lose
        // it.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
}

void SingleInstance::adopt(GtkWindow* window) { gtk_application_add_window(application_.get(), window); }

void SingleInstance::on_activate(GApplication*, gpointer self) {
    auto* instance = static_cast<SingleInstance*>(self);
    if (instance->show_requested_) instance->show_requested_();
}

}  // namespace tz::gtk
