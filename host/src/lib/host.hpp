#pragma once
// The one start-up flow, the same on every platform: open the toolkit, leave the window to a
// start that runs already, register the facilities, build the services the page's requests
// reach, make the request key, the window and the page's web view, run the setup hook, then
// the event loop. The backend supplies each step's primitive; the host is the shell that
// run_host's handlers see.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.hpp"
#include "core/on_top_window.hpp"

namespace tz {

class Host final : public Shell {
public:
    explicit Host(Platform& backend) : platform_(backend) {}
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs the flow. Returns the exit status when this start has nothing more to do (another
    // start runs already), the reason when starting fails; a running host ends the process.
    Result<int> run(const HostSetup& setup);

    Window* find_window(std::string_view label) override;
    const RgbaIcon* default_window_icon() const override;
    Result<> create_tray(const TrayDefinition& tray) override { return platform_.create_tray(tray); }
    Result<> set_tray_item_checked(std::string_view item_id, bool checked) override {
        return platform_.set_tray_item_checked(item_id, checked);
    }
    void watch_always_on_top(std::function<void(bool on_top)> changed) override;
    [[noreturn]] void exit(int status) override {
        platform_.exit(status);
        std::abort();  // the backend's exit does not return
    }

private:
    Result<> register_facilities(const HostSetup& setup);
    // The page and the tray hear the same news: whichever set it, the other shows it.
    void tell_always_on_top(bool on_top);

    Platform& platform_;
    std::unique_ptr<Autostart> autostart_;
    std::unique_ptr<UrlLauncher> launcher_;
    std::unique_ptr<TimeZoneDatabase> zones_;
    std::string engine_version_;
    PageEvents events_;
    std::optional<HostServices> services_;
    std::optional<OnTopWindow> window_;
    std::vector<std::function<void(bool)>> on_top_watchers_;
};

}  // namespace tz
