#pragma once
// Finds the WebView2 runtime without Microsoft's loader library: a WebView2Loader.dll beside the
// program when there is one, else the installed Evergreen runtime found the way that loader
// finds it, whose own entry point then creates the environment.
#include <string>

#include "core/result.hpp"
#include "win32/webview2.hpp"

namespace tz::win32 {

// Starts creating the web view's environment with `data_folder` as its profile folder (empty:
// the engine's default). `done` is called later, from the thread's message loop. Fails at once
// when no runtime is found; the text then names the missing runtime.
Result<> start_environment(const std::wstring& data_folder,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done);

// The stable channel's registration (per user in HKCU, per machine in HKLM, 32-bit view):
// value EBWebView holds the runtime's folder, whose last part is its version.
inline constexpr wchar_t runtime_client_state_key[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

}  // namespace tz::win32
