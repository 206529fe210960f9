#pragma once
// What a platform supplies to the one start-up flow (lib/host.hpp): small primitives that the
// flow asks for in its own order, and the few functions each backend (host/src/gtk/,
// host/src/win32/) defines once. A platform holds what it makes until the process ends.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/autostart.hpp"
#include "core/identity.hpp"
#include "core/page_events.hpp"
#include "core/request_key.hpp"
#include "core/requests.hpp"
#include "core/result.hpp"
#include "core/shell.hpp"
#include "core/storage_status.hpp"
#include "core/time_zones.hpp"

namespace tz {

struct AssetBundle;

// The page's web view, as the flow asks a backend to make it inside the window.
struct PageViewSetup {
    const AppIdentity* identity = nullptr;     // names the web view's data folder
    const WindowDefinition* window = nullptr;  // the window it fills, and its options
    const AssetBundle* assets = nullptr;       // served under the page's origin
    RequestKey key;                            // carried by the bridge (core/page_scripts.hpp)
    // The answer text to a text a document posted, or nothing for one that gets no answer
    // now. `document_url`: the address of the document that posted it; `later`: how that
    // document is answered later (a request that waits for the host's next event).
    std::function<std::optional<std::string>(std::string_view message, std::string_view document_url,
                                             const PageEvents::Deliver& later)>
        answer;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Opens the toolkit (the display, the thread's COM apartment, ...) for this program.
    virtual Result<> open(const AppIdentity& identity) = 0;
    // Another start of the program runs in this session: it is asked to show its window, and
    // this one ends.
    virtual bool runs_elsewhere() = 0;
    virtual Result<> show_running_instance() = 0;

    // The facilities and services the page's requests reach.
    virtual RandomSource random_source() = 0;
    virtual Result<std::unique_ptr<Autostart>> make_autostart(const std::vector<std::string>& args) = 0;
    virtual std::unique_ptr<UrlLauncher> make_url_launcher() = 0;
    virtual std::unique_ptr<TimeZoneDatabase> make_time_zones() = 0;
    virtual std::string engine_version() = 0;
    // Whether the page's settings reach the disk; it stays at its address, and may change
    // when the page view is made (where the data folder is first looked at).
    virtual const StorageStatus& storage_status() = 0;

    // The window, not yet shown; it stays at its address until the process ends.
    virtual Result<Window*> create_window(const WindowDefinition& definition,
                                          WindowEventHandler on_event) = 0;
    // Shows the window as its definition says.
    virtual void present_window() = 0;
    // Before the page's web view opens its stored settings: keeps them safe where the web
    // engine alone would lose them (a damaged database, a full disk). Nothing where it would not.
    virtual void guard_page_storage(const AppIdentity&) {}
    // The page's web view in the window, loading the page.
    virtual Result<> create_page_view(const PageViewSetup& setup) = 0;
    virtual Result<> create_tray(const TrayDefinition& tray) = 0;
    // The check mark of a toggle item of the tray made before.
    virtual Result<> set_tray_item_checked(std::string_view item_id, bool checked) = 0;
    // Calls `changed`, on the loop's thread, whenever the wall clock may have jumped: it was
    // set, the machine woke from sleep, the system's zone changed. The page's timers run on a
    // clock that knows of none of these. What a system cannot tell is left out, not failed.
    virtual void watch_clock(std::function<void(ClockChange)> changed) = 0;
    // Calls `crossed`, on the loop's thread, each time the pointer enters (true) or leaves
    // (false) the page's view; a grab's crossings are not the pointer's. The engine may tell
    // the page nothing of a leave: WebKitGTK tells an element the page removed from under the
    // pointer. A platform whose engine never loses one tells nothing.
    virtual void watch_pointer(std::function<void(bool inside)> crossed) = 0;

    // Runs the event loop; returns when it ends.
    virtual void run_loop() = 0;
    // Ends the process in order, at once.
    [[noreturn]] virtual void exit(int status) = 0;
    // Starting failed for `reason`, which standard error has shown already: tell the user where
    // nobody reads it.
    virtual void report_start_failure(std::string_view reason) = 0;
};

// The primitives of the platform this executable was built for.
std::unique_ptr<Platform> make_platform();

// The system's source of secret random bytes (getrandom on Linux, the system's preferred
// generator on Windows).
RandomSource system_random_source();

// Lets standard output reach the terminal the program was started from, where a windowed
// program is given none (Windows); elsewhere it reaches it already.
void attach_terminal_output();

}  // namespace tz
