// The Linux shell: GTK 3 for the window and the loop, WebKitGTK for the page.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <webkit2/webkit2.h>

#include "core/assets.hpp"
#include "core/default_icon.hpp"
#include "core/platform.hpp"
#include "core/requests.hpp"
#include "gtk/disk_reserve.hpp"
#include "gtk/full_disk_watch.hpp"
#include "gtk/gio_url_launcher.hpp"
#include "gtk/main_window.hpp"
#include "gtk/page_view.hpp"
#include "gtk/single_instance.hpp"
#include "gtk/storage_backup.hpp"
#include "gtk/system_time_zones.hpp"
#include "gtk/tray.hpp"
#include "gtk/unkept_change_note.hpp"
#include "gtk/web_process_watch.hpp"
#include "gtk/xdg_autostart.hpp"

namespace tz {
namespace gtk {
namespace {

std::filesystem::path running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("tzolvan-clock") : path;
}

bool automation_requested() {
#ifdef TZ_AUTOMATION
    // Test build only: WebKitWebDriver starts it with --automation.
    gchar* cmdline = nullptr;
    gsize length = 0;
    bool found = false;
    if (g_file_get_contents("/proc/self/cmdline", &cmdline, &length, nullptr)) {
        for (gsize at = 0; at < length; at += std::strlen(cmdline + at) + 1) {
            found = found || std::string_view(cmdline + at) == "--automation";
        }
        g_free(cmdline);
    }
    return found;
#else
    return false;
#endif
}

class GtkShell final : public Shell, public ShellBackend {
public:
    Result<> run(const HostSetup& setup) override;

    Window* find_window(std::string_view label) override {
        return window_ && window_->label() == label ? window_.get() : nullptr;
    }
    const RgbaIcon* default_window_icon() const override { return tz::default_window_icon(); }
    Result<> create_tray(const TrayDefinition& tray) override { return gtk::create_tray(tray); }
    [[noreturn]] void exit(int status) override {
        std::fflush(nullptr);
        _exit(status);
    }

private:
    void register_facilities(const HostSetup& setup);

    GioUrlLauncher launcher_;
    SystemTimeZones zones_;
    std::unique_ptr<Autostart> autostart_;
    std::string shell_version_;
    PageViewSetup page_;
    std::optional<HostServices> services_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<StorageBackupWatch> storage_watch_;
    std::unique_ptr<FullDiskWatch> full_disk_watch_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<WebProcessWatch> page_watch_;
};

void GtkShell::register_facilities(const HostSetup& setup) {
    for (const auto& facility : setup.facilities) {
        if (auto* login = std::get_if<StartAtLoginFacility>(&facility)) {
            autostart_ = std::make_unique<XdgAutostart>(g_get_user_config_dir(),
                                                        running_executable(), login->args);
        }
        // The link opener needs no set-up: its scope is checked on every request.
    }
}

Result<> GtkShell::run(const HostSetup& setup) {
    const bool automation = automation_requested();
    if (!automation) {
        // WebKit opens an inspector port whenever these are set; only tests may have one.
        g_unsetenv("WEBKIT_INSPECTOR_SERVER");
        g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    // Keep-above exists on X11 only: prefer X11 (or XWayland), native Wayland as fallback.
    gdk_set_allowed_backends("x11,wayland");
    g_set_prgname(std::string(setup.context.identity->product_name).c_str());
    g_set_application_name(std::string(setup.context.identity->display_name).c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display");
#ifdef GDK_WINDOWING_WAYLAND
    // A Wayland compositor finds the window's desktop entry by its app id, which GTK takes
    // from the program name; on X11 the window class does that and keeps the product name.
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
        g_set_prgname(std::string(setup.context.identity->identifier).c_str());
    }
#endif
    if (!default_window_icon()) return fail("the application carries no default window icon");
    instance_ = std::make_unique<SingleInstance>(std::string(setup.context.identity->identifier));
    if (instance_->runs_elsewhere()) {
        // The running clock shows its window; this start has nothing more to do.
        instance_->ask_running_instance_to_show();
        return {};
    }
    gtk_window_set_default_icon_name(std::string(setup.context.identity->product_name).c_str());

    register_facilities(setup);
    shell_version_ = "webkitgtk " + std::to_string(webkit_get_major_version()) + "." +
                     std::to_string(webkit_get_minor_version()) + "." +
                     std::to_string(webkit_get_micro_version());
    if (!autostart_) return fail("no start-at-login facility was registered");
    services_.emplace(HostServices{
        .shell = *this,
        .autostart = *autostart_,
        .launcher = launcher_,
        .zones = zones_,
        .permissions = *setup.context.permissions,
        .identity = *setup.context.identity,
        .shell_version = shell_version_,
    });

    page_.context = &setup.context;
    page_.key = make_request_key(system_random_source());
    page_.automation = automation;
    page_.handle_request = [this](std::string_view message, const RequestSource& source) {
        return answer_page_request(message, page_.key, source, *services_);
    };
    // Before the web view opens the page's storage: neither damage there nor a full disk may
    // cost the settings.
    const auto data_folder =
        std::filesystem::path(g_get_user_data_dir()) / std::string(setup.context.identity->identifier);
    const auto storage = StorageFiles::in(data_folder, std::string(page_scheme) + "_localhost_0.localstorage",
                                          "tzolvan-clock-settings");
    DiskReserve reserve(data_folder / "storage-reserve");
    if (!reserve.release_if_disk_full()) reserve.take_if_room();
    UnkeptChangeNote unkept(data_folder);
    unkept.report_last_run(read_storage_items(storage.database, Sharing::none));
    restore_or_back_up_storage(storage);
    storage_watch_ = std::make_unique<StorageBackupWatch>(storage);
    WebKitWebView* view = create_page_view(page_);
    if (!view) return fail("cannot create the web view");
    full_disk_watch_ = std::make_unique<FullDiskWatch>(view, storage, std::move(reserve), std::move(unkept));
    window_ = std::make_unique<MainWindow>(*setup.context.window, view,
                                           setup.window_event_handler);
    page_watch_ = std::make_unique<WebProcessWatch>(view);
    instance_->adopt(window_->gtk_window());
    instance_->on_show_requested([this] {
        page_watch_->revive();
        window_->present_on_request();
    });
    window_->present_at_start();

    if (setup.setup_hook) {
        if (auto ready = setup.setup_hook(*this); !ready) return ready;
    }
    gtk_main();
    return {};
}

}  // namespace
}  // namespace gtk

std::unique_ptr<ShellBackend> make_platform_shell() { return std::make_unique<gtk::GtkShell>(); }

}  // namespace tz
