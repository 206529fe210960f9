#pragma once
// One program per user session. Two instances would share one data folder with separate
// storage processes, and each would drop the other's settings writes; so the first start
// owns the application identifier on the session bus, and a later start only asks it to
// show its window and ends. Without a session bus, a lock of our own in the user's runtime
// folder keeps the one-program rule; a later start can only say that a clock runs.
#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "gtk/gobject_ptr.hpp"
#include "gtk/unique_fd.hpp"

namespace tz::gtk {

class SingleInstance {
public:
    // Claims the identifier on the session bus (GTK must be initialised); without a session
    // bus, takes the lock file instead.
    explicit SingleInstance(const std::string& identifier);

    // Another instance runs already and holds the identifier.
    bool runs_elsewhere() const;

    // From a later start: asks the running instance to show its window; returns once the
    // request has left. Without a bus it says that a clock runs already.
    void ask_running_instance_to_show();

    // In the running instance: what a later start's request does.
    void on_show_requested(std::function<void()> handler) { show_requested_ = std::move(handler); }

    // The window belongs to the application: the desktop matches it with the identifier.
    void adopt(GtkWindow* window);

private:
    static void on_activate(GApplication*, gpointer self);
    GApplication* application() const { return G_APPLICATION(application_.get()); }

    GObjectPtr<GtkApplication> application_;
    UniqueFd lock_;                    // held while the program runs without a session bus
    bool locked_elsewhere_ = false;    // without a bus, another program holds the lock
    std::function<void()> show_requested_;
};

}  // namespace tz::gtk
