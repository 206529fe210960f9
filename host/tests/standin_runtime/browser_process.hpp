#pragma once
// The runtime's browser process, as much of it as the host can see: a process of its own (the
// runtime folder's msedgewebview2.exe) that serves the web views of one environment, ends
// when the last of them is closed, and only then writes the page's storage to disk. A host
// that ends without closing its web views takes the browser process with it, and what the
// page stored since the last commit is lost: the host must close in order and wait.
// In engine mode this process stands for the engine's browser (the test bed's Chromium): it
// ends once the bed has shut Chromium down in order, and Chromium writes the storage itself.
#include <windows.h>

#include <functional>

namespace standin {

// Starts the browser process unless one runs. Fails when the runtime folder has none.
HRESULT start_browser_process();
DWORD browser_process_id();

// Called on the UI thread once a browser process has ended, in order or not (failed).
void on_browser_ended(std::function<void(DWORD id, bool failed)> ended);

// The browser process fails: it and its helpers are gone a moment later, and what the page
// stored since the last commit is lost.
void crash_browser_process();

void web_view_opened();
// The last web view closed: the browser process shuts down a moment later, writing the storage
// on its way out.
void web_view_closed();

}  // namespace standin
