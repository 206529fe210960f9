#pragma once
#include "core/platform.hpp"

namespace tz {

// What the program starts with: the facilities, the setup hook, the close rule and the
// application's context.
HostSetup host_setup();

// Runs the host on a platform's primitives. Returns the process's exit status: 0 when another
// start runs already, 101 when starting fails (said on standard error and, where the backend
// has a place for it, to the user); a running host ends the process itself.
int run_host_on(Platform& backend);

// Hide instead of closing: the tray brings the window back.
void hide_on_close(Window& window, WindowEvent& event);

}  // namespace tz
