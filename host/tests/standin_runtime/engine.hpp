#pragma once
// The stand-in's engine mode: a real Chromium does what the runtime's browser does. The test
// bed runs Chromium (headless, driven over its DevTools protocol) and names a loopback port in
// the environment variable TZ_STANDIN_ENGINE ("127.0.0.1:PORT"); the stand-in connects to it
// when the host creates its first environment. Without the variable the stand-in records and
// plays the page by hand (the recording mode).
//
// One JSON object per line, both ways:
// - the stand-in tells the bed what the host asks of the runtime, {"op": ..., ...}; an op with
//   an "id" gets one answer {"re": id, ...} (an "error" text when it failed);
// - the bed reports what the engine does, {"event": ..., ...}; an event with an "id" (a
//   resource request) gets one answer {"re": id, ...} from the host's handlers.
// Answers and events are handled on the host's UI thread, as the runtime's events are.
#include <functional>

#include <nlohmann/json.hpp>

namespace standin::engine {

// Whether the test asked for engine mode (TZ_STANDIN_ENGINE is set).
bool wanted();

// Connects to the bed once; events arrive at `on_event` on the UI thread, with a `reply` to
// call for an event that carries an id. False when the bed cannot be reached.
using Reply = std::function<void(nlohmann::json answer)>;
bool connect(std::function<void(const nlohmann::json& event, Reply reply)> on_event);
bool connected();

// Tells the bed (any thread); no answer.
void tell(nlohmann::json op);
// Asks the bed; `answer` runs on the UI thread with its answer (an {"error": ...} object when
// the bed went away first).
void ask(nlohmann::json op, std::function<void(const nlohmann::json&)> answer);
// Asks and waits, off the UI thread, at most `timeout_ms`; an {"error": ...} object then.
nlohmann::json ask_and_wait(nlohmann::json op, unsigned timeout_ms);

}  // namespace standin::engine
