#include "lib/run_host.hpp"

#include <cstdio>

#include "core/assets.hpp"
#include "core/permissions.hpp"
#include "lib/host.hpp"
#include "lib/tray.hpp"

namespace tz {

void hide_on_close(Window& window, WindowEvent& event) {
    if (event.kind != WindowEvent::Kind::close_requested) return;
    (void)window.hide();  // a failed hide changes nothing: the close is cancelled all the same
    event.close_cancelled = true;
}

HostSetup host_setup() {
    return {
        .facilities = {LinkOpenerFacility{}, StartAtLoginFacility{{"--minimized"}}},
        .setup_hook = setup_tray,
        .window_event_handler = hide_on_close,
        .context = {.identity = &app_identity,
                    .window = &main_window_definition,
                    .permissions = &permission_set(),
                    .assets = &asset_bundle()},
    };
}

int run_host_on(Platform& backend) {
    Host host(backend);
    auto ran = host.run(host_setup());
    if (ran) return *ran;
    std::fprintf(stderr, "error while running tzolvan-clock application: %s\n", ran.error().c_str());
    std::fflush(stderr);
    backend.report_start_failure(ran.error());
    return 101;
}

}  // namespace tz
