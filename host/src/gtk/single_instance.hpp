#pragma once
// One program per user session. Two instances would share one data folder with separate
// storage processes, and each would drop the other's settings writes; so the first start
// owns the application identifier on the session bus, and a later start only asks it to
// show its window and ends.
#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {

class SingleInstance {
public:
    // Claims the identifier on the session bus (GTK must be initialised). Without a session
    // bus every start is on its own, as before.
    explicit SingleInstance(const std::string& identifier);

    // Another instance runs already and holds the identifier.
    bool runs_elsewhere() const;

    // From a later start: asks the running instance to show its window; returns once the
    // request has left.
    void ask_running_instance_to_show();

    // In the running instance: what a later start's request does.
    void on_show_requested(std::function<void()> handler) { show_requested_ = std::move(handler); }

    // The window belongs to the application: the desktop matches it with the identifier.
    void adopt(GtkWindow* window);

private:
    static void on_activate(GApplication*, gpointer self);
    GApplication* application() const { return G_APPLICATION(application_.get()); }

    GObjectPtr<GtkApplication> application_;
    std::function<void()> show_requested_;
};

}  // namespace tz::gtk
