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

#include "core/backend.hpp"

namespace tz {

class Host final : public Shell {
public:
    explicit Host(Backend& backend) : backend_(backend) {}
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs the flow. Returns the exit status when this start has nothing more to do (another
    // start runs already), the reason when starting fails; a running host ends the process.
    Result<int> run(const HostSetup& setup);

    Window* find_window(std::string_view label) override;
    const RgbaIcon* default_window_icon() const override;
    Result<> create_tray(const TrayDefinition& tray) override { return backend_.create_tray(tray); }
    [[noreturn]] void exit(int status) override {
        backend_.exit(status);
        std::abort();  // the backend's exit does not return
    }

private:
    Result<> register_facilities(const HostSetup& setup);

    Backend& backend_;
    std::unique_ptr<Autostart> autostart_;
    std::unique_ptr<UrlLauncher> launcher_;
    std::unique_ptr<TimeZoneDatabase> zones_;
    std::string shell_version_;
    PageEvents events_;
    std::optional<HostServices> services_;
    Window* window_ = nullptr;
};

}  // namespace tz
