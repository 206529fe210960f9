// The Windows shell: a Win32 window and message loop, the page in WebView2.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/assets.hpp"
#include "core/default_icon.hpp"
#include "core/page_bridge.hpp"
#include "core/page_scripts.hpp"
#include "core/platform.hpp"
#include "core/requests.hpp"
#include "win32/built_in_time_zones.hpp"
#include "win32/console.hpp"
#include "win32/main_window.hpp"
#include "win32/module_path.hpp"
#include "win32/page_view.hpp"
#include "win32/data_folder.hpp"
#include "win32/deferred_url_launcher.hpp"
#include "win32/run_key_autostart.hpp"
#include "win32/shell_url_launcher.hpp"
#include "win32/single_instance.hpp"
#include "win32/startup_failure_box.hpp"
#include "win32/tray.hpp"
#include "win32/wide_text.hpp"

namespace tz {
namespace win32 {
namespace {

// WebView2 carries the channel's texts: postMessage to the host, "message" events back.
constexpr std::string_view webview2_transport = R"JS((receive) => {
  const view = window.chrome.webview;
  view.addEventListener("message", (event) => receive(event.data));
  return (text) => view.postMessage(text);
})JS";

class Win32Shell final : public Shell, public ShellBackend {
public:
    Result<> run(const HostSetup& setup) override {
        const bool heard = attach_parent_console();
        auto started = start(setup);
        if (!started && !heard) {
            // A window made before the failure would stand empty behind the box.
            if (window_) (void)window_->hide();
            show_startup_failure(setup.context.identity->display_name, started.error());
        }
        return started;
    }

    Window* find_window(std::string_view label) override {
        return window_ && window_->label() == label ? window_.get() : nullptr;
    }
    const RgbaIcon* default_window_icon() const override { return tz::default_window_icon(); }
    Result<> create_tray(const TrayDefinition& definition) override {
        auto tray = Tray::create(definition);
        if (!tray) return fail(tray.error());
        tray_ = std::move(*tray);
        return {};
    }
    // Quit, or the session ends: in order, so that nothing is left behind. The icon leaves the
    // notification area now (not when the pointer next passes over it), and the web view's
    // browser process ends before we do, which is when it writes the page's storage to disk.
    [[noreturn]] void exit(int status) override {
        tray_.reset();
        if (window_) (void)window_->hide();
        if (page_) page_->close(browser_end_wait);
        std::fflush(nullptr);
        ExitProcess(static_cast<UINT>(status));
    }

private:
    // How long the end waits for the web view's browser process.
    static constexpr std::chrono::seconds browser_end_wait{5};

    // Everything from start-up to the end of the event loop; returns only when starting fails.
    Result<> start(const HostSetup& setup);
    Result<> register_facilities(const HostSetup& setup);
    Result<> load_page(const HostSetup& setup);
    void follow_window();

    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<Autostart> autostart_;
    std::unique_ptr<UrlLauncher> shell_launcher_;
    std::unique_ptr<UrlLauncher> launcher_;  // the page's: opens links after its request is answered
    BuiltInTimeZones zones_;
    std::string shell_version_ = "webview2";
    std::optional<HostServices> services_;
    RequestKey key_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<PageView> page_;
    std::unique_ptr<Tray> tray_;
};

Result<> Win32Shell::register_facilities(const HostSetup& setup) {
    for (const auto& facility : setup.facilities) {
        if (auto* login = std::get_if<StartAtLoginFacility>(&facility)) {
            auto executable = running_executable();
            if (!executable) return fail(executable.error());
            autostart_ = std::make_unique<RunKeyAutostart>(*executable, login->args);
        }
        // The link opener needs no set-up: its scope is checked on every request.
    }
    if (!autostart_) return fail("no start-at-login facility was registered");
    shell_launcher_ = std::make_unique<ShellUrlLauncher>();
    launcher_ = std::make_unique<DeferredUrlLauncher>(*shell_launcher_);
    services_.emplace(HostServices{
        .shell = *this,
        .autostart = *autostart_,
        .launcher = *launcher_,
        .zones = zones_,
        .permissions = *setup.context.permissions,
        .identity = *setup.context.identity,
        .shell_version = shell_version_,
    });
    return {};
}

// Creates the web view and waits, running the message loop, until it shows the page's first
// navigation or cannot be made.
Result<> Win32Shell::load_page(const HostSetup& setup) {
    PageViewSetup page{
        .assets = setup.context.assets,
        .data_folder = web_view_data_folder(setup.context.identity->identifier)
                           .value_or(std::filesystem::path())
                           .wstring(),
        .document_scripts = {bridge_script(key_, webview2_transport),
                             std::string(link_click_script()), std::string(drag_region_script())},
        .answer = [this, label = std::string(setup.context.window->label)](
                      std::string_view message, std::string_view document_url) {
            return answer_page_request(message, key_,
                                       {.window_label = label, .document_url = document_url},
                                       *services_);
        },
    };
    page_ = std::make_unique<PageView>(window_->hwnd(), std::move(page));
    follow_window();

    std::optional<Result<>> loaded;
    page_->start([&loaded](Result<> outcome) { loaded = std::move(outcome); });
    MSG message;
    while (!loaded && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (!loaded) return fail("the window was closed before the page was loaded");
    return *loaded;
}

// The web view follows its window: size, being seen, position and focus; and the window
// answers a later start and the end of the session.
void Win32Shell::follow_window() {
    page_->set_shown(window_->is_shown());
    window_->on_resize([this](const RECT& client) { page_->fit(client); });
    window_->on_shown_changed([this](bool shown) { page_->set_shown(shown); });
    window_->on_moved([this] { page_->parent_moved(); });
    window_->on_focused([this] { page_->take_focus(); });
    window_->on_session_end([this] { exit(0); });
    window_->on_request(SingleInstance::show_request(), [this] {
        (void)window_->show();
        (void)window_->set_focus();
    });
}

Result<> Win32Shell::start(const HostSetup& setup) {
    instance_ = std::make_unique<SingleInstance>(setup.context.identity->identifier);
    if (instance_->runs_elsewhere()) {
        // The running clock brings its window back; this start has nothing more to do.
        if (auto asked = instance_->ask_running_instance_to_show(main_window_class); !asked) return asked;
        exit(0);
    }
    // The Start-menu shortcut the installer makes carries the same identifier, so the taskbar
    // shows the running window under that shortcut and its icon. Without it the window merely
    // gets a taskbar group of its own: not worth failing for.
    SetCurrentProcessExplicitAppUserModelID(widened(setup.context.identity->identifier).c_str());
    // The web view's objects live on this thread: an apartment of its own.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return fail("cannot initialise COM on the main thread");
    }
    if (!default_window_icon()) return fail("the application carries no default window icon");
    if (auto registered = register_facilities(setup); !registered) return registered;
    key_ = make_request_key(system_random_source());

    // Window, then page, then tray: each exists before the next starts.
    window_ = std::make_unique<MainWindow>(*setup.context.window, setup.window_event_handler);
    if (auto created = window_->create(); !created) return created;
    window_->present_at_start();
    if (auto loaded = load_page(setup); !loaded) return loaded;
    if (setup.setup_hook) {
        if (auto ready = setup.setup_hook(*this); !ready) return ready;
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Only a destroyed window ends the loop, and the window is never closed for good.
    exit(0);
}

}  // namespace
}  // namespace win32

std::unique_ptr<ShellBackend> make_platform_shell() { return std::make_unique<win32::Win32Shell>(); }

}  // namespace tz
