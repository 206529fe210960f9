/*
 * These tests run the host's whole start-up flow against a platform held in memory and check what
 * the flow asks for, in which order, and what it hands over. The fake logs its primitives in
 * `calls` and keeps the callbacks and definitions it is given, so a test can play the user, the
 * page or the system through them. Checks that need a living host go into `while_running`, which
 * the fake's loop calls once before it returns. Ending the program is an exception here, and `run`
 * turns it back into a status. The last two tests call `hide_on_close` directly, without a host.
 */
#include "lib/run_host.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/assets.hpp"
#include "core/permissions.hpp"
#include "fake_services.hpp"

namespace tz {
namespace {

using nlohmann::json;

// A platform in memory: records the primitives the start-up flow asks for, in order, and
// can be told to fail any of them.
class FakePlatform final : public Platform, public FailureSwitches {
public:
    // A failing step is logged before it fails, so it still shows up here. `random_source`,
    // `engine_version`, `storage_status` and `set_tray_item_checked` leave no entry, so exact
    // comparisons of this list say nothing about them.
    std::vector<std::string> calls;
    bool another_start_runs = false;
    // A constant fill makes the page key predictable. The returned count says that the whole
    // buffer was filled.
    RandomSource random = [](std::span<std::uint8_t> buffer) -> Result<std::size_t> {
        for (auto& byte : buffer) byte = 0xab;
        return buffer.size();
    };
    // What the flow handed over.
    std::vector<std::string> autostart_args;
    // Only the address is kept, and a test reads through it after the run has ended, so the
    // definition the host passes has to outlive the run.
    const WindowDefinition* window_definition = nullptr;
    WindowEventHandler window_events;
    std::optional<PageViewSetup> page;
    std::vector<TrayDefinition> trays;
    FakeWindow window{"main"};
    // Handed out by reference, so a test can change it in the middle of a run and the host's next
    // look sees the change.
    StorageStatus storage;
    std::function<void()> while_running;  // what happens while the loop runs

    Result<> open(const AppIdentity& identity) override {
        return step("open " + std::string(identity.identifier));
    }
    bool runs_elsewhere() override {
        calls.push_back("runs_elsewhere");
        return another_start_runs;
    }
    Result<> show_running_instance() override { return step("show_running_instance"); }
    RandomSource random_source() override { return random; }
    // The arguments are stored before the step can fail. The error is wrapped again because the
    // step's empty result and this method's result are different types.
    Result<std::unique_ptr<Autostart>> make_autostart(const std::vector<std::string>& args) override {
        autostart_args = args;
        if (auto failed = step("make_autostart"); !failed) return fail(failed.error());
        return std::make_unique<FakeAutostart>();
    }
    std::unique_ptr<UrlLauncher> make_url_launcher() override {
        calls.push_back("make_url_launcher");
        return std::make_unique<FakeLauncher>();
    }
    std::unique_ptr<TimeZoneDatabase> make_time_zones() override {
        calls.push_back("make_time_zones");
        return std::make_unique<FakeTimeZones>();
    }
    std::string engine_version() override { return "fake 1.0"; }
    const StorageStatus& storage_status() override { return storage; }
    // The host gets a plain pointer to the fake's own `window` member, so the window lives as long
    // as the fake and tests can inspect it after the run.
    Result<Window*> create_window(const WindowDefinition& definition, WindowEventHandler on_event) override {
        window_definition = &definition;
        window_events = std::move(on_event);
        if (auto failed = step("create_window"); !failed) return fail(failed.error());
        return &window;
    }
    void present_window() override { calls.push_back("present_window"); }
    Result<> create_page_view(const PageViewSetup& setup) override {
        page = setup;
        return step("create_page_view");
    }
    Result<> create_tray(const TrayDefinition& tray) override {
        trays.push_back(tray);
        return step("create_tray");
    }
    // Keeps the latest state for each item id. Reading an id with `at()` throws if the host never
    // set that mark, so a missing call fails the test too.
    Result<> set_tray_item_checked(std::string_view item_id, bool checked) override {
        checked_items.insert_or_assign(std::string(item_id), checked);
        return {};
    }
    std::map<std::string, bool> checked_items;
    // The callback is only stored. A test calls `clock_changed` itself to play a jump of the
    // clock, and `pointer_crossed` works the same way.
    void watch_clock(std::function<void(ClockChange)> changed) override {
        calls.push_back("watch_clock");
        clock_changed = std::move(changed);
    }
    std::function<void(ClockChange)> clock_changed;
    void watch_pointer(std::function<void(bool)> crossed) override {
        calls.push_back("watch_pointer");
        pointer_crossed = std::move(crossed);
    }
    std::function<void(bool)> pointer_crossed;
    void run_loop() override {
        calls.push_back("run_loop");
        if (while_running) while_running();
    }
    // This must not return to its caller, so it throws. The exception unwinds the host's frames up
    // to the nearest catch, in `run` or in the test itself, and the test process lives on.
    [[noreturn]] void exit(int status) override {
        calls.push_back("exit " + std::to_string(status));
        throw ShellExited{status};
    }
    void report_start_failure(std::string_view reason) override {
        calls.push_back("report_start_failure " + std::string(reason));
    }

private:
    // The failure switch is looked up by the text before the first space: "open com.tzolvan.clock"
    // is switched by "open", while "create_tray" has no space and is used whole. The name has to
    // be cut out before `call` is moved into the log.
    Result<> step(std::string call) {
        const std::string name = call.substr(0, call.find(' '));
        calls.push_back(std::move(call));
        if (auto error = failure(name)) return fail(*error);
        return {};
    }
};

// The status run_host_on answers, or the one the backend's exit ended with.
int run(FakePlatform& backend) {
    try {
        return run_host_on(backend);
    } catch (const ShellExited& exited) {
        return exited.status;
    }
}

// Run while the loop runs: the host is there as it is in a running program.
void page_requests_reach_the_window(FakePlatform& backend) {
    // The ASSERT macros return from the enclosing function, which therefore has to return void.
    // They stop only this helper, and the run goes on to its end.
    ASSERT_TRUE(backend.page);
    const std::string own = std::string(page_origin) + "/";
    // The commands asked here are answered at once through the return value, so the callback for
    // late answers does nothing. An empty return means the request got no answer.
    const auto ask = [&](const json& request, std::string_view document) {
        return backend.page->answer(request.dump(), document, [](const std::string&) {});
    };
    const std::string key = backend.page->key.hex();
    EXPECT_EQ(ask({{"key", key}, {"id", 1}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}}, own),
              R"({"id":1,"ok":true,"value":null})");
    EXPECT_FALSE(backend.window.visible);
    EXPECT_EQ(ask({{"key", key}, {"id", 2}, {"cmd", "app.shell_version"}, {"args", json::object()}}, own),
              R"({"id":2,"ok":true,"value":"fake 1.0"})");
    // the backend learns this as it makes the page view, after the services were put together
    backend.storage.unsaved_reason = "the data folder cannot be written (Read-only file system)";
    // The reason was set just above, long after start-up, so a status copied at start-up would
    // fail here. The raw string needs its own delimiter because the text contains a closing
    // bracket followed by a quote, which would end a plain one.
    EXPECT_EQ(ask({{"key", key}, {"id", 6}, {"cmd", "storage.status"}, {"args", json::object()}}, own),
              R"json({"id":6,"ok":true,"value":{"reason":"the data folder cannot be written (Read-only file system)","writable":false}})json");
    // A command the permissions refuse still gets an answer with its id and an error, unlike the
    // next two requests, which get none.
    EXPECT_EQ(ask({{"key", key}, {"id", 3}, {"cmd", "window.close"}, {"args", {{"label", "main"}}}}, own),
              R"({"id":3,"ok":false,"error":"Command window.close not allowed by ACL"})");
    // Each request breaks one condition alone: the first has the right key but comes from a
    // foreign document, the second comes from the page's own document with another key. What is
    // printed meanwhile is captured to keep the test output quiet, and its wording is not checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ask({{"key", key}, {"id", 4}, {"cmd", "window.show"}, {"args", {{"label", "main"}}}},
                     "https://example.com/"));
    EXPECT_FALSE(ask({{"key", std::string(32, '0')}, {"id", 5}, {"cmd", "window.show"},
                      {"args", {{"label", "main"}}}},
                     own));
    testing::internal::GetCapturedStderr();
}

void close_hides_and_quit_ends(FakePlatform& backend) {
    ASSERT_TRUE(backend.window_events);
    // The handler takes the event by reference and reports its decision by setting
    // `close_cancelled` on it.
    WindowEvent close{.kind = WindowEvent::Kind::close_requested};
    backend.window_events(backend.window, close);
    EXPECT_TRUE(close.close_cancelled);
    EXPECT_FALSE(backend.window.visible);

    ASSERT_EQ(backend.trays.size(), 1u);
    // Dropping the start-up entries lets the comparison below show that quitting asks the platform
    // for nothing but the exit.
    backend.calls.clear();
    // The exception is caught here, inside the loop, so the flow carries on afterwards and reaches
    // its own exit with 0.
    try {
        backend.trays[0].on_menu_choice("quit");
        ADD_FAILURE() << "Quit did not end the program";
    } catch (const ShellExited& exited) {
        EXPECT_EQ(exited.status, 0);
    }
    EXPECT_EQ(backend.calls, std::vector<std::string>{"exit 0"});
}

TEST(RunHost, RunsTheFlowInOrderWithTheAppsFacilitiesWindowPageAndTray) {
    FakePlatform backend;
    EXPECT_EQ(run(backend), 0);
    // The whole list is compared, so an added, missing or reordered primitive fails the test.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{
                                 "open com.tzolvan.clock", "runs_elsewhere", "make_url_launcher",
                                 "make_autostart", "make_time_zones", "create_window",
                                 "present_window", "create_page_view", "watch_clock", "watch_pointer",
                                 "create_tray",
                                 "run_loop",
                                 "exit 0"}));
    EXPECT_EQ(backend.autostart_args, std::vector<std::string>{"--minimized"});

    const WindowDefinition* window = backend.window_definition;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->label, "main");
    EXPECT_EQ(window->title, "Tzolvan Clock");
    EXPECT_EQ(window->width, 350);
    EXPECT_EQ(window->height, 180);
    EXPECT_FALSE(window->decorated);
    EXPECT_TRUE(window->transparent);
    EXPECT_TRUE(window->always_on_top);
    EXPECT_TRUE(window->resizable);

    ASSERT_TRUE(backend.page);
    EXPECT_EQ(backend.page->identity->display_name, "Tzolvan Clock");
    // This and the next line compare addresses: the page view must be given the very definition
    // the window was made from and the shared asset bundle, not equal copies.
    EXPECT_EQ(backend.page->window, window);
    EXPECT_EQ(backend.page->assets, &asset_bundle());
    // The key is 16 bytes, each 0xab from the fake source, so its hex form is "ab" sixteen times,
    // 32 digits.
    std::string random_key;
    for (int i = 0; i < 16; ++i) random_key += "ab";
    EXPECT_EQ(backend.page->key.hex(), random_key);  // read from the backend's source

    ASSERT_EQ(backend.trays.size(), 1u);
    EXPECT_EQ(backend.trays[0].tooltip, "Tzolvan Clock");
}

TEST(RunHost, ThePagesRequestsReachTheWindowWithThePermissionsAndTheKey) {
    FakePlatform backend;
    backend.while_running = [&] { page_requests_reach_the_window(backend); };
    EXPECT_EQ(run(backend), 0);
    // The requests to show the window came after the hide, so a window still hidden proves that
    // they were turned away without being carried out.
    EXPECT_FALSE(backend.window.visible);
}

// The page's own document listening for the host's events; what it is told lands in `heard`.
struct ListeningPage {
    explicit ListeningPage(FakePlatform& backend) : backend(backend) {}
    ListeningPage(const ListeningPage&) = delete;  // `later` tells this one
    // An empty return means the listen was accepted and its answer will come through `later`. One
    // listen is answered by one event, so a page has to listen again to hear the next.
    std::optional<std::string> listen(int id) {
        const json request{{"key", backend.page->key.hex()}, {"id", id}, {"cmd", "events.listen"},
                           {"args", json::object()}};
        return backend.page->answer(request.dump(), std::string(page_origin) + "/", later);
    }
    FakePlatform& backend;
    std::vector<std::string> heard;
    // Captures `this`, so the page must stay alive while a listen is open. The tests using it end
    // with each listen answered.
    PageEvents::Deliver later = [this](const std::string& text) { heard.push_back(text); };
};

// A listening page hears of each jump of the wall clock as the answer to its listen; one
// told while nobody listens waits for the next listen.
TEST(RunHost, TheClockWatchTellsTheListeningPage) {
    FakePlatform backend;
    backend.while_running = [&] {
        ASSERT_TRUE(backend.page && backend.clock_changed);
        ListeningPage page(backend);
        EXPECT_EQ(page.listen(7), std::nullopt);
        EXPECT_TRUE(page.heard.empty());
        backend.clock_changed(ClockChange::resumed);
        // Listen 7 was used up by the first change, so this one has to wait.
        backend.clock_changed(ClockChange::set);
        // The waiting event is delivered during this call, yet still through `later`, so the
        // return value stays empty.
        EXPECT_EQ(page.listen(8), std::nullopt);
        EXPECT_EQ(page.heard, (std::vector<std::string>{
                             R"({"id":7,"ok":true,"value":{"detail":{"reason":"resumed"},"event":"clock.changed"}})",
                             R"({"id":8,"ok":true,"value":{"detail":{"reason":"set"},"event":"clock.changed"}})"}));
    };
    EXPECT_EQ(run(backend), 0);
}

// The pointer's comings and goings reach the page, the latest one kept while nobody listens:
// the page's title bar follows the pointer where the engine lost a leave.
TEST(RunHost, ThePointerWatchTellsTheListeningPageWhereThePointerIs) {
    FakePlatform backend;
    backend.while_running = [&] {
        ASSERT_TRUE(backend.page && backend.pointer_crossed);
        ListeningPage page(backend);
        // The JSON object sorts its keys when it is dumped, so the order written here need not
        // match the host's order.
        const auto event = [](int id, bool inside) {
            return json{{"id", id}, {"ok", true},
                        {"value", {{"event", "window.pointer_crossed"}, {"detail", {{"inside", inside}}}}}}
                .dump();
        };
        EXPECT_EQ(page.listen(1), std::nullopt);
        backend.pointer_crossed(false);
        backend.pointer_crossed(true);  // nobody listens: only the latest is kept
        backend.pointer_crossed(false);
        // The first false answered listen 1. Then true and false arrived with nobody listening and
        // false replaced true, so this listen hears false and `heard` holds two entries, not
        // three.
        EXPECT_EQ(page.listen(2), std::nullopt);
        EXPECT_EQ(page.heard, (std::vector<std::string>{event(1, false), event(2, false)}));
    };
    EXPECT_EQ(run(backend), 0);
}

// One truth for always on top: whichever side sets it, the tray's check mark and the page
// (through its listen) hear the window's new state; a set to the same state tells nobody.
TEST(RunHost, AlwaysOnTopSetByThePageOrTheTrayIsToldToTheOther) {
    FakePlatform backend;
    backend.window.always_on_top = true;  // as the window is made
    backend.while_running = [&] {
        ASSERT_TRUE(backend.page);
        ASSERT_EQ(backend.trays.size(), 1u);
        // Nothing has been toggled yet, so this mark was set during start-up from the window's
        // state.
        EXPECT_EQ(backend.checked_items.at("always_on_top"), true);
        std::vector<std::string> heard;
        const PageEvents::Deliver later = [&](const std::string& text) { heard.push_back(text); };
        // Each request takes the next id, which is why the expected answers below can name fixed
        // numbers: listens 1 and 2, then commands 3 and 4.
        int id = 0;
        const auto ask = [&](const std::string& cmd, json args) {
            const json request{{"key", backend.page->key.hex()}, {"id", ++id}, {"cmd", cmd}, {"args", args}};
            return backend.page->answer(request.dump(), std::string(page_origin) + "/", later);
        };
        const auto event = [](int listen_id, bool value) {
            return json{{"id", listen_id}, {"ok", true},
                        {"value", {{"event", "window.always_on_top_changed"}, {"detail", {{"value", value}}}}}}
                .dump();
        };
        // the tray switches it off: the page's listen hears it, the check mark goes
        EXPECT_EQ(ask("events.listen", json::object()), std::nullopt);
        // The choice carries only the item's id and no wanted state, so the host has to flip the
        // current one, here from true to false.
        backend.trays[0].on_menu_choice("always_on_top");
        EXPECT_FALSE(backend.window.always_on_top);
        EXPECT_EQ(backend.checked_items.at("always_on_top"), false);
        EXPECT_EQ(heard, (std::vector<std::string>{event(1, false)}));

        // the page sets the same state again: nobody is told
        EXPECT_EQ(ask("events.listen", json::object()), std::nullopt);  // id 2
        EXPECT_EQ(ask("window.set_always_on_top", {{"label", "main"}, {"value", false}}),
                  R"({"id":3,"ok":true,"value":null})");
        EXPECT_EQ(heard.size(), 1u);

        // the page switches it on: the check mark follows, and the page hears its own change
        EXPECT_EQ(ask("window.set_always_on_top", {{"label", "main"}, {"value", true}}),
                  R"({"id":4,"ok":true,"value":null})");
        EXPECT_EQ(backend.checked_items.at("always_on_top"), true);
        // Listen 2 stayed open through the unchanged set, so the event carries id 2, while command
        // 4 got its own answer by return value.
        EXPECT_EQ(heard, (std::vector<std::string>{event(1, false), event(2, true)}));

        // a set the window refuses changes nothing anyone shows
        backend.window.make_fail("set_always_on_top");
        // The toggle asks for false while the window is at true. A mark changed before the window
        // had agreed would read false below.
        backend.trays[0].on_menu_choice("always_on_top");
        EXPECT_EQ(backend.checked_items.at("always_on_top"), true);
        EXPECT_EQ(heard.size(), 2u);
    };
    EXPECT_EQ(run(backend), 0);
}

TEST(RunHost, TheWindowHidesInsteadOfClosingAndTheTrayQuits) {
    FakePlatform backend;
    backend.while_running = [&] { close_hides_and_quit_ends(backend); };
    EXPECT_EQ(run(backend), 0);
}


TEST(RunHost, ALaterStartAsksTheRunningOneToShowItsWindowAndEndsWith0) {
    FakePlatform backend;
    backend.another_start_runs = true;
    EXPECT_EQ(run(backend), 0);
    // The list ends with the request to the running instance: no window, page or tray is made, and
    // the status is returned without an exit.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"open com.tzolvan.clock", "runs_elsewhere",
                                                       "show_running_instance"}));
}

TEST(RunHost, AFailedStartIsReportedOnStderrAndToTheBackendAndEndsWith101) {
    struct Case {
        // Names the failure switch. `last_call` is the full log entry, which differs from it only
        // for "open", whose entry carries the identifier.
        std::string step;
        std::string error;
        std::string last_call;
    };
    const std::vector<Case> cases{
        {"open", "cannot open a display", "open com.tzolvan.clock"},
        {"show_running_instance", "the running instance did not answer", "show_running_instance"},
        {"make_autostart", "cannot find this program's own file", "make_autostart"},
        {"create_window", "cannot create the window (error 8)", "create_window"},
        {"create_page_view", "the web view runtime is too old", "create_page_view"},
        {"create_tray", "the tray icon could not be put on the session bus", "create_tray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        FakePlatform backend;
        // This step is reached only when another instance runs. The steps after it need the
        // opposite, because a later start ends there.
        backend.another_start_runs = c.step == "show_running_instance";
        backend.make_fail(c.step, c.error);
        testing::internal::CaptureStderr();
        const int status = run(backend);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 101);
        EXPECT_EQ(printed, "error while running tzolvan-clock application: " + c.error + "\n");
        // With fewer than two entries the unsigned `size() - 2` would wrap round to a huge index.
        ASSERT_GE(backend.calls.size(), 2u);
        // The failed step must be followed directly by the report. For "open" the log is just
        // "open com.tzolvan.clock" and then "report_start_failure cannot open a display".
        EXPECT_EQ(backend.calls[backend.calls.size() - 2], c.last_call);
        EXPECT_EQ(backend.calls.back(), "report_start_failure " + c.error);
    }
}

TEST(RunHost, AFailingRandomSourceEndsTheStartWith101BeforeAnyWindow) {
    FakePlatform backend;
    backend.random = [](std::span<std::uint8_t>) -> Result<std::size_t> { return fail("no entropy"); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(backend), 101);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error while running tzolvan-clock application: cannot read the system's random "
              "source: no entropy\n");
    // `create_window` stores this pointer before it can fail, so null proves it was never called
    // and that the key is read before the window is made.
    EXPECT_EQ(backend.window_definition, nullptr);
}

TEST(HideOnClose, ACloseRequestHidesAndIsCancelledEvenWhenHidingFails) {
    // If cancelling depended on a successful hide, a failed one would let the close go through.
    // The hide is logged in both rounds, so the attempt itself is checked as well.
    for (bool hide_fails : {false, true}) {
        FakeWindow window("main");
        if (hide_fails) window.make_fail("hide");
        WindowEvent close{.kind = WindowEvent::Kind::close_requested};
        hide_on_close(window, close);
        EXPECT_EQ(window.calls, std::vector<std::string>{"hide"});
        EXPECT_TRUE(close.close_cancelled) << "hide fails: " << hide_fails;
    }
}

TEST(HideOnClose, OtherWindowEventsPassUnhandled) {
    FakeWindow window("main");
    WindowEvent other{.kind = WindowEvent::Kind::other};
    hide_on_close(window, other);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_FALSE(other.close_cancelled);
}

}  // namespace
}  // namespace tz
