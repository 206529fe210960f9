#include "gtk/gio_url_launcher.hpp"

#include <gio/gio.h>

namespace tz::gtk {

Result<> GioUrlLauncher::launch(const std::string& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    std::string message = error ? error->message : "cannot open " + url;
    g_clear_error(&error);
    return fail(message);
}

}  // namespace tz::gtk
