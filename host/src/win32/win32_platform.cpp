// The Windows backend's primitives: a Win32 window and message loop, the page in WebView2.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "core/log.hpp"
#include "core/platform.hpp"
#include "win32/built_in_time_zones.hpp"
#include "win32/console.hpp"
#include "win32/data_folder.hpp"
#include "win32/deferred_url_launcher.hpp"
#include "win32/main_window.hpp"
#include "win32/module_path.hpp"
#include "win32/page_view.hpp"
#include "win32/restart_registration.hpp"
#include "win32/run_key_autostart.hpp"
#include "win32/shell_url_launcher.hpp"
#include "win32/single_instance.hpp"
#include "win32/startup_failure_box.hpp"
#include "win32/tray.hpp"
#include "win32/wide_text.hpp"

namespace tz {
namespace win32 {
namespace {

// Opens links after the page's request is answered, through the shell.
class PageUrlLauncher final : public UrlLauncher {
public:
    Result<> launch(const std::string& url) override { return deferred_.launch(url); }

private:
    ShellUrlLauncher shell_;
    DeferredUrlLauncher deferred_{shell_};
};

class Win32Platform final : public Platform {
public:
    Result<> open(const AppIdentity& identity) override;
    bool runs_elsewhere() override { return instance_->runs_elsewhere(); }
    // Asked already, when the program opened.
    Result<> show_running_instance() override { return shown_elsewhere_; }

    RandomSource random_source() override { return system_random_source(); }
    Result<std::unique_ptr<Autostart>> make_autostart(const std::vector<std::string>& args) override {
        auto executable = running_executable();
        if (!executable) return fail(executable.error());
        return std::make_unique<RunKeyAutostart>(*executable, args);
    }
    std::unique_ptr<UrlLauncher> make_url_launcher() override {
        return std::make_unique<PageUrlLauncher>();
    }
    std::unique_ptr<TimeZoneDatabase> make_time_zones() override {
        return std::make_unique<BuiltInTimeZones>();
    }
    std::string engine_version() override { return "webview2"; }
    // The web view does not start without writing its data folder, so a page that can ask
    // has one its settings reach.
    const StorageStatus& storage_status() override { return storage_status_; }

    Result<Window*> create_window(const WindowDefinition& definition,
                                  WindowEventHandler on_event) override;
    void present_window() override { window_->present_at_start(first_draw_wait); }
    Result<> create_page_view(const PageViewSetup& setup) override;
    Result<> create_tray(const TrayDefinition& definition) override {
        auto tray = Tray::create(definition);
        if (!tray) return fail(tray.error());
        tray_ = std::move(*tray);
        return {};
    }
    Result<> set_tray_item_checked(std::string_view item_id, bool checked) override {
        if (!tray_) return fail("there is no tray");
        return tray_->set_item_checked(item_id, checked);
    }

    // The window hears of a set clock and of a resume: top-level windows get both.
    void watch_clock(std::function<void(ClockChange)> changed) override {
        clock_changed_ = std::move(changed);
    }
    // The runtime takes the pointer in a window of its own, which the host never hears from,
    // and its engine tells the page of a leave after an element went from under the pointer.
    void watch_pointer(std::function<void(bool)>) override {}

    void run_loop() override {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Quit, or the session ends: in order, so that nothing is left behind. The icon leaves the
    // notification area now (not when the pointer next passes over it), and the web view's
    // browser process ends before we do, which is when it writes the page's storage to disk.
    [[noreturn]] void exit(int status) override {
        // A start from now on is the next clock, not a request to this one.
        if (instance_) instance_->step_aside();
        tray_.reset();
        if (window_) (void)window_->hide();
        if (page_) page_->close(browser_end_wait);
        std::fflush(nullptr);
        ExitProcess(static_cast<UINT>(status));
    }
    // Started with a double click, a windowed program's standard error reaches no one.
    void report_start_failure(std::string_view reason) override {
        if (stderr_heard_) return;
        // A window made before the failure would stand empty behind the box.
        if (window_) (void)window_->hide();
        show_startup_failure(identity_->display_name, reason);
    }

private:
    // How long the end waits for the web view's browser process.
    static constexpr std::chrono::seconds browser_end_wait{5};
    // How long a start waits for the clock that ended before it to let go of the data folder.
    static constexpr DWORD data_folder_wait_ms = 10000;
    // How long the window waits for the page's first drawing before it is shown anyway.
    static constexpr std::chrono::seconds first_draw_wait{5};

    void follow_window();

    const AppIdentity* identity_ = nullptr;
    bool stderr_heard_ = false;
    PageViewSetup page_setup_;
    StorageStatus storage_status_;
    std::unique_ptr<SingleInstance> instance_;
    Result<> shown_elsewhere_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<PageView> page_;
    std::unique_ptr<Tray> tray_;
    std::function<void(ClockChange)> clock_changed_;
};

Result<> Win32Platform::open(const AppIdentity& identity) {
    identity_ = &identity;
    stderr_heard_ = attach_parent_console();
    instance_ = std::make_unique<SingleInstance>(identity.identifier);
    // This start only asks the running clock to show itself, unless that one is ending: then
    // this start is the clock. Another start may claim it first, once or twice.
    for (int round = 0; round < 3 && instance_->runs_elsewhere(); ++round) {
        auto asked = instance_->ask_running_instance_to_show(main_window_class);
        if (!asked) shown_elsewhere_ = fail(asked.error());
        if (!asked || *asked == SingleInstance::Answer::shown) return {};
        instance_->claim();
    }
    if (instance_->runs_elsewhere()) return {};
    // An ending clock keeps the web view's data folder until its browser process has ended.
    instance_->take_data_folder(data_folder_wait_ms);
    // An installer that closes the clock to replace it starts it again afterwards.
    if (auto registered = register_for_restart(); !registered) log_line("%s", registered.error().c_str());
    // The Start-menu shortcut the installer makes carries the same identifier, so the taskbar
    // shows the running window under that shortcut and its icon. Without it the window merely
    // gets a taskbar group of its own: not worth failing for.
    SetCurrentProcessExplicitAppUserModelID(widened(identity.identifier).c_str());
    // The web view's objects live on this thread: an apartment of its own.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return fail("cannot initialise COM on the main thread");
    }
    return {};
}

Result<Window*> Win32Platform::create_window(const WindowDefinition& definition,
                                          WindowEventHandler on_event) {
    window_ = std::make_unique<MainWindow>(definition, std::move(on_event));
    if (auto created = window_->create(); !created) return fail(created.error());
    if (auto folder = data_folder(identity_->identifier)) window_->keep_place_in(*folder / "window-place.json");
    return window_.get();
}

// Creates the web view and waits, running the message loop, until it shows the page's first
// navigation or cannot be made.
Result<> Win32Platform::create_page_view(const PageViewSetup& setup) {
    page_setup_ = setup;
    page_ = std::make_unique<PageView>(window_->hwnd(), page_setup_);
    page_->on_first_drawn([this] { window_->page_drawn(); });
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
void Win32Platform::follow_window() {
    page_->set_shown(window_->is_shown());
    window_->follow({.resized = [this](const RECT& client) { page_->fit(client); },
                     .shown_changed = [this](bool shown) { page_->set_shown(shown); },
                     .moved = [this] { page_->parent_moved(); },
                     .focused = [this] { page_->take_focus(); },
                     .session_ends = [this] { exit(0); },
                     .clock_changed = [this](ClockChange change) {
                         if (clock_changed_) clock_changed_(change);
                     },
                     .request_message = SingleInstance::show_request(),
                     .requested = [this]() -> LRESULT {
                         if (instance_->stepped_aside()) return 0;  // ending: that start runs on
                         page_->revive();
                         (void)window_->show();
                         (void)window_->set_focus();
                         return SingleInstance::shown_reply;
                     }});
}

}  // namespace
}  // namespace win32

std::unique_ptr<Platform> make_platform() { return std::make_unique<win32::Win32Platform>(); }

}  // namespace tz
