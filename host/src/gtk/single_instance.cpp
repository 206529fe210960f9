/*
 * Settles at construction whether this start is the first, by registering the identifier on the
 * session bus or, with no bus connection, by locking a file. The caller then reads the outcome
 * from runs_elsewhere(); a later start sends an activation, which reaches on_activate in the
 * running instance and calls its stored handler.
 */
#include "gtk/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/log.hpp"

namespace tz::gtk {
namespace {

// The lock file's folder: the user's runtime folder (GLib falls back to the cache folder
// where the session has none).
std::filesystem::path lock_path(const std::string& identifier) {
    return std::filesystem::path(g_get_user_runtime_dir()) / (identifier + ".lock");
}

}  // namespace

SingleInstance::SingleInstance(const std::string& identifier) {
    application_.reset(gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate), this);
    GErrorPtr error;
    if (!g_application_register(application(), nullptr, error.out())) {
        log_line("cannot claim %s on the session bus: %s",
                 identifier.c_str(), error ? error->message : "unknown error");
    }
    // GApplication goes on alone when it reaches no bus.
    if (g_application_get_dbus_connection(application())) return;
    // Two programs on one storage would drop each other's writes: a lock keeps them apart.
    const auto path = lock_path(identifier);
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // An flock lasts until the last copy of its descriptor closes, so O_CLOEXEC keeps a program
    // started from here from holding it on. The file may stay behind after a crash: the kernel
    // drops the lock, and only the lock counts.
    lock_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock_) {
        log_line("cannot open the lock file %s (%s); a second start is not caught", path.c_str(),
                 std::strerror(errno));
        return;
    }
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means that another holder exists; after a different failure the program
        // starts unguarded rather than not at all.
        locked_elsewhere_ = errno == EWOULDBLOCK;
        if (!locked_elsewhere_) {
            log_line("cannot lock %s (%s); a second start is not caught", path.c_str(),
                     std::strerror(errno));
        }
        lock_.reset();
    }
}

bool SingleInstance::runs_elsewhere() const {
    if (locked_elsewhere_) return true;
    // GLib allows the remote question only once the application is registered, so that is tested
    // first.
    return g_application_get_is_registered(application()) && g_application_get_is_remote(application());
}

void SingleInstance::ask_running_instance_to_show() {
    if (locked_elsewhere_) {
        log_line("a clock already runs; without a session bus it cannot be asked to show its window");
        return;
    }
    g_application_activate(application());
    // Activating a remote instance only queues a D-Bus message, which could be lost if this
    // process ended before the flush.
    if (GDBusConnection* bus = g_application_get_dbus_connection(application())) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
}

void SingleInstance::adopt(GtkWindow* window) { gtk_application_add_window(application_.get(), window); }

void SingleInstance::on_activate(GApplication*, gpointer self) {
    auto* instance = static_cast<SingleInstance*>(self);
    // An activation that comes before a handler is set does nothing.
    if (instance->show_requested_) instance->show_requested_();
}

}  // namespace tz::gtk
