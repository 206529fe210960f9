/*
 * Waits for GIO to start the handler and turns a failure into a message, GLib's own where given.
 */
#include "gtk/gio_url_launcher.hpp"

#include <gio/gio.h>

#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {

Result<> GioUrlLauncher::launch(const std::string& url) {
    GErrorPtr error;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out())) return {};
    return fail(error ? error->message : "cannot open " + url);
}

}  // namespace tz::gtk
