#pragma once
// The test's hold on the stand-in runtime: a line-based JSON channel on a loopback TCP port.
// Each line the test sends is one command; each command gets one line back. Commands run on
// the host's UI thread (the thread that created the environment), as the real runtime's
// events do.
#include <windows.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace standin {

using Command = std::function<nlohmann::json(const nlohmann::json& command)>;

// Starts listening on 127.0.0.1 (any free port), writes the port number to the file named by
// the environment variable TZ_STANDIN_PORT_FILE, and answers each command with `run`, called
// on the current thread through its message loop.
void start_control(Command run);

// Runs `task` later on the UI thread, from its message loop (as the runtime's asynchronous
// completions are delivered).
void post_to_ui(std::function<void()> task);

// Runs `then` on the UI thread, from its message loop, once `process` has ended; takes over the
// handle. Looked at on the UI thread's timer, not waited for on a thread of ours: no thread of
// the stand-in may be on its way out inside the host when the host ends.
void when_ended(HANDLE process, std::function<void()> then);

// What the host asked of the runtime, in order: {"what": ..., ...}.
void record(nlohmann::json event);
nlohmann::json recorded();

}  // namespace standin
