// The Linux backend's primitives: GTK 3 for the window and the loop, WebKitGTK for the page.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <webkit2/webkit2.h>

#include "core/platform.hpp"
#include "gtk/clock_watch.hpp"
#include "gtk/data_folder.hpp"
#include "gtk/private_files.hpp"
#include "gtk/gio_url_launcher.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/main_window.hpp"
#include "gtk/module_path.hpp"
#include "gtk/page_view.hpp"
#include "gtk/crash_reloader.hpp"
#include "gtk/session_bus_watch.hpp"
#include "gtk/single_instance.hpp"
#include "gtk/storage_guard/storage_guard.hpp"
#include "gtk/system_time_zones.hpp"
#include "gtk/world_cities.hpp"
#include "gtk/tray.hpp"
#include "gtk/xdg_autostart.hpp"

namespace tz {
namespace gtk {
namespace {

bool automation_requested() {
#ifdef TZ_AUTOMATION
    // Test build only: WebKitWebDriver starts it with --automation.
    GCharPtr cmdline;
    gsize length = 0;
    bool found = false;
    if (g_file_get_contents("/proc/self/cmdline", cmdline.out(), &length, nullptr)) {
        for (gsize at = 0; at < length; at += std::strlen(cmdline.get() + at) + 1) {
            found = found || std::string_view(cmdline.get() + at) == "--automation";
        }
    }
    return found;
#else
    return false;
#endif
}

class GtkPlatform final : public Platform {
public:
    Result<> open(const AppIdentity& identity) override;
    bool runs_elsewhere() override { return instance_->runs_elsewhere(); }
    Result<> show_running_instance() override {
        instance_->ask_running_instance_to_show();
        return {};
    }

    RandomSource random_source() override { return system_random_source(); }
    Result<std::unique_ptr<Autostart>> make_autostart(const std::vector<std::string>& args) override {
        return std::make_unique<XdgAutostart>(
            g_get_user_config_dir(), running_executable().value_or("tzolvan-clock"), args);
    }
    std::unique_ptr<UrlLauncher> make_url_launcher() override {
        return std::make_unique<GioUrlLauncher>();
    }
    std::unique_ptr<TimeZoneDatabase> make_time_zones() override {
        return std::make_unique<SystemTimeZones>(world_cities);
    }
    std::string engine_version() override {
        return "webkitgtk " + std::to_string(webkit_get_major_version()) + "." +
               std::to_string(webkit_get_minor_version()) + "." +
               std::to_string(webkit_get_micro_version());
    }
    const StorageStatus& storage_status() override { return storage_status_; }

    Result<Window*> create_window(const WindowDefinition& definition,
                                  WindowEventHandler on_event) override;
    void present_window() override { window_->present_at_start(); }
    void guard_page_storage(const AppIdentity& identity) override {
        storage_guard_ = std::make_unique<StorageGuard>(data_folder(identity.identifier), storage_status_);
    }
    Result<> create_page_view(const PageViewSetup& setup) override;
    Result<> create_tray(const TrayDefinition& tray) override {
        auto made = gtk::create_tray(tray);
        if (!made) return fail(made.error());
        tray_ = *made;
        return {};
    }
    Result<> set_tray_item_checked(std::string_view item_id, bool checked) override {
        if (!tray_) return fail("there is no tray");
        return gtk::set_tray_item_checked(*tray_, item_id, checked);
    }
    void watch_clock(std::function<void(ClockChange)> changed) override {
        clock_watch_ = std::make_unique<ClockWatch>(std::move(changed));
    }
    void watch_pointer(std::function<void(bool)> crossed) override { window_->watch_pointer(std::move(crossed)); }

    void run_loop() override { gtk_main(); }
    [[noreturn]] void exit(int status) override {
        std::fflush(nullptr);
        _exit(status);
    }
    // Standard error is where a Linux program says why it did not start.
    void report_start_failure(std::string_view) override {}

private:
    bool automation_ = false;
    std::string identifier_;
    PageViewSetup page_;
    StorageStatus storage_status_;
    std::unique_ptr<SessionBusWatch> bus_watch_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<StorageGuard> storage_guard_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<CrashReloader> crash_reloader_;
    std::unique_ptr<ClockWatch> clock_watch_;
    gtk::TrayModel* tray_ = nullptr;  // lives as long as the process
};

Result<> GtkPlatform::open(const AppIdentity& identity) {
    automation_ = automation_requested();
    identifier_ = identity.identifier;
    if (!automation_) {
        // WebKit opens an inspector port whenever these are set; only tests may have one.
        g_unsetenv("WEBKIT_INSPECTOR_SERVER");
        g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    // Keep-above exists on X11 only: prefer X11 (or XWayland), native Wayland as fallback.
    gdk_set_allowed_backends("x11,wayland");
    g_set_prgname(std::string(identity.product_name).c_str());
    g_set_application_name(std::string(identity.display_name).c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display");
#ifdef GDK_WINDOWING_WAYLAND
    // A Wayland compositor finds the window's desktop entry by its app id, which GTK takes
    // from the program name; on X11 the window class does that and keeps the product name.
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
        g_set_prgname(std::string(identity.identifier).c_str());
    }
#endif
    gtk_window_set_default_icon_name(std::string(identity.product_name).c_str());
    bus_watch_ = std::make_unique<SessionBusWatch>();
    instance_ = std::make_unique<SingleInstance>(std::string(identity.identifier));
    return {};
}

Result<Window*> GtkPlatform::create_window(const WindowDefinition& definition,
                                        WindowEventHandler on_event) {
    window_ = std::make_unique<MainWindow>(definition, std::move(on_event));
    window_->keep_place_in(data_folder(identifier_) / "window-place.json");
    instance_->adopt(window_->gtk_window());
    // A page given up on gets another run as the window shows (gtk/crash_reloader.hpp).
    instance_->on_show_requested([this] { window_->present_on_request(); });
    return window_.get();
}

Result<> GtkPlatform::create_page_view(const PageViewSetup& setup) {
    page_ = setup;
    // Ours alone, before WebKit makes it with the umask's modes.
    (void)make_private_folders(cache_folder(setup.identity->identifier));
    WebKitWebView* view = gtk::create_page_view(page_, automation_);
    if (!view) return fail("cannot create the web view");
    if (storage_guard_) storage_guard_->watch_page(view);
    window_->attach_page(view);
    crash_reloader_ = std::make_unique<CrashReloader>(view, window_->gtk_window());
    return {};
}

}  // namespace
}  // namespace gtk

std::unique_ptr<Platform> make_platform() { return std::make_unique<gtk::GtkPlatform>(); }

}  // namespace tz
