#include "lib/host.hpp"

#include <variant>

#include "core/default_icon.hpp"
#include "core/log.hpp"

namespace tz {

Window* Host::find_window(std::string_view label) {
    return window_ && window_->label() == label ? &*window_ : nullptr;
}

void Host::watch_always_on_top(std::function<void(bool on_top)> changed) {
    if (window_) changed(window_->on_top());
    on_top_watchers_.push_back(std::move(changed));
}

void Host::tell_always_on_top(bool on_top) {
    events_.send("window.always_on_top_changed", {{"value", on_top}});
    for (const auto& watcher : on_top_watchers_) watcher(on_top);
}

const RgbaIcon* Host::default_window_icon() const { return tz::default_window_icon(); }

Result<> Host::register_facilities(const HostSetup& setup) {
    for (const auto& facility : setup.facilities) {
        if (auto* login = std::get_if<StartAtLoginFacility>(&facility)) {
            auto autostart = platform_.make_autostart(login->args);
            if (!autostart) return fail(autostart.error());
            autostart_ = std::move(*autostart);
            // A login entry switched on for a build that moved or went keeps starting the widget.
            if (auto followed = autostart_->follow_running_program(); !followed) {
                log_line("the login entry stays as it is: %s", followed.error().c_str());
            }
        } else {
            // The link opener's scope is checked on every request.
            launcher_ = platform_.make_url_launcher();
        }
    }
    if (!autostart_) return fail("no start-at-login facility was registered");
    if (!launcher_) return fail("no link opener facility was registered");
    return {};
}

Result<int> Host::run(const HostSetup& setup) {
    const AppContext& context = setup.context;
    if (auto opened = platform_.open(*context.identity); !opened) return fail(opened.error());
    if (platform_.runs_elsewhere()) {
        // The running program shows its window; this start has nothing more to do.
        if (auto asked = platform_.show_running_instance(); !asked) return fail(asked.error());
        return 0;
    }
    if (!default_window_icon()) return fail("the application carries no default window icon");

    if (auto registered = register_facilities(setup); !registered) return fail(registered.error());
    zones_ = platform_.make_time_zones();
    engine_version_ = platform_.engine_version();
    services_.emplace(HostServices{
        .shell = *this,
        .autostart = *autostart_,
        .launcher = *launcher_,
        .zones = *zones_,
        .events = events_,
        .storage = platform_.storage_status(),
        .permissions = *context.permissions,
        .identity = *context.identity,
        .engine_version = engine_version_,
    });
    auto key = read_request_key(platform_.random_source());
    if (!key) return fail(key.error());

    // Window, then page, then tray: each exists before the next starts.
    auto window = platform_.create_window(*context.window, setup.window_event_handler);
    if (!window) return fail(window.error());
    window_.emplace(**window, [this](bool on_top) { tell_always_on_top(on_top); });
    platform_.present_window();
    platform_.guard_page_storage(*context.identity);
    auto page = platform_.create_page_view(PageViewSetup{
        .identity = context.identity,
        .window = context.window,
        .assets = context.assets,
        .key = *key,
        .answer = [this, key = *key](std::string_view message, std::string_view document_url,
                                     const PageEvents::Deliver& later) {
            return answer_page_request(message, key,
                                       {.window_label = window_->label(),
                                        .document_url = document_url,
                                        .answer_later = &later},
                                       *services_);
        },
    });
    if (!page) return fail(page.error());
    // The page reads the clock again at once: its timers would show the old time until they fire.
    platform_.watch_clock([this](ClockChange change) {
        events_.send("clock.changed", {{"reason", clock_change_reason(change)}});
    });
    // The title bar fades when the pointer goes, also where the engine lost the leave.
    platform_.watch_pointer([this](bool inside) { events_.send("window.pointer_crossed", {{"inside", inside}}); });
    if (setup.setup_hook) {
        if (auto ready = setup.setup_hook(*this); !ready) return fail(ready.error());
    }

    platform_.run_loop();
    // Only a window destroyed for good ends the loop.
    exit(0);
}

}  // namespace tz
