#pragma once
#include "core/shell.hpp"

namespace tz {

// Registers the facilities, the setup hook and the close rule, assembles the application
// context and runs the shell. Returns the process's exit status when the shell fails to
// start (101); a running shell ends the process itself.
int run_host_on(ShellBackend& backend);

// The program's entry: runs the platform's shell and ends the process.
[[noreturn]] void run_host();

// Hide instead of closing: the tray brings the window back.
void hide_on_close(Window& window, WindowEvent& event);

}  // namespace tz
