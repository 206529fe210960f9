/*
 * Sends page requests as JSON text through answer_page_request and checks both the answer and what
 * reached the fake window, login entry, launcher, zones and storage. The fixture owns the fakes
 * and a known key; its helpers add the key and an id, send the request and turn the answer back
 * into a value or an error. The tests then cover the stages a request passes: the key, the
 * permission, the arguments, the operation and the answer's text. The last group tests the request
 * key by itself, without the fixture.
 */
#include "core/requests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/assets.hpp"
#include "fake_services.hpp"

namespace tz {
namespace {

using nlohmann::json;

// Keys are made of bytes 0, 1, 2, ... so that their text is known.
RequestKey counting_key(std::uint8_t first) {
    // The sum is narrowed back to a byte, so it would wrap past 255; 0xf0 is the highest start for
    // sixteen bytes without that, ending at 0xff.
    RequestKey key;
    for (std::size_t i = 0; i < key.bytes.size(); ++i) {
        key.bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return key;
}

// The page address that counts as local. The main window's grants hold only for local pages, so
// the requests meant to succeed come from here.
const std::string own_document = std::string(page_origin) + "/";

// GoogleTest builds a new fixture for each test, so calls, failures and ids from one test do not
// reach the next. The references below point into `host`, and members are initialised in the order
// they are declared, so `host` has to stay above them.
class RequestChannel : public ::testing::Test {
protected:
    RequestKey key = counting_key(0);
    FakeHost host{"2.50.1"};
    FakeShell& shell = host.shell;
    FakeWindow& main_window = host.main_window;
    FakeAutostart& autostart = host.autostart;
    FakeLauncher& launcher = host.launcher;
    HostServices& services = host.services;
    RequestSource from_main{.window_label = "main", .document_url = own_document};
    std::uint64_t next_id = 1;

    // Sends the text as it is, without adding a key or an id. An empty result means that no answer
    // was given at all, which is different from an answer that holds an error.
    std::optional<std::string> send_text(std::string_view message, const RequestSource& source) {
        return answer_page_request(message, key, source, services);
    }
    // A request with the right key; it must be answered, by its own id.
    Result<json> ask(const std::string& cmd, json args = json::object()) {
        return ask_from(from_main, cmd, std::move(args));
    }
    // Builds the whole request, sends it and unpacks the answer: the "value" when "ok" is true,
    // otherwise the "error" text as a failed Result. Tests that need a wrong key, or that expect
    // no answer, have to use send_text instead.
    Result<json> ask_from(const RequestSource& source, const std::string& cmd,
                          json args = json::object()) {
        const auto id = next_id++;
        json request{{"key", key.hex()}, {"id", id}, {"cmd", cmd}, {"args", std::move(args)}};
        auto answer = send_text(request.dump(), source);
        // The ASSERT macros cannot be used in a function that returns a value, so a missing answer
        // is recorded as a failure and handed back as an error.
        if (!answer) {
            ADD_FAILURE() << cmd << " was dropped";
            return fail("dropped");
        }
        // Both parse() and at() throw on bad JSON or a missing field, and GoogleTest reports the
        // exception as a failure of the running test.
        auto parsed = json::parse(*answer);
        EXPECT_EQ(parsed.at("id"), id) << *answer;
        if (parsed.at("ok") == true) return parsed.at("value");
        return fail(parsed.at("error").get<std::string>());
    }
    // Looks at the main window only; tests that add another window check its calls themselves.
    // Window reads are recorded as calls too, so this also rules out reads.
    bool nothing_carried_out() const {
        return main_window.calls.empty() && autostart.calls.empty() && launcher.launched.empty() &&
               host.zones.read.empty();
    }
};

TEST_F(RequestChannel, DropsRequestsWithoutTheKeyAndSaysSoWithoutShowingAKey) {
    auto other_key = counting_key(100).hex();
    // The bytes 10 to 15 give the key the letters a to f, so the upper-case copy really differs:
    // "0a0b" becomes "0A0B".
    auto upper_key = key.hex();
    for (auto& c : upper_key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Apart from the key these are ordinary requests for a granted operation, so a match would
    // hide the window. They cover a key that is wrong, absent, not a string, empty, one digit
    // short, one digit long, in the wrong case, and right but wrapped in an array.
    const std::vector<json> requests{
        {{"key", other_key}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"key", nullptr}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"key", 42}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"key", ""}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"key", key.hex().substr(0, 31)}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"key", key.hex() + "0"}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"key", upper_key}, {"cmd", "window.hide"}, {"args", {{"label", "main"}}}},
        {{"key", json::array({key.hex()})}, {"cmd", "window.hide"}, {"args", json::object()}},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.dump());
        ::testing::internal::CaptureStderr();
        auto answer = send_text(request.dump(), from_main);
        // Ends the capture begun just before the send, so the text holds the messages of this one
        // request and the count of line ends below means one line per dropped request.
        auto said = ::testing::internal::GetCapturedStderr();

        EXPECT_FALSE(answer.has_value());
        EXPECT_NE(said.find("key did not match"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // Neither the real key nor the one that was sent may appear in the message, so a log
        // cannot give a key away.
        EXPECT_EQ(said.find(key.hex()), std::string::npos) << said;
        EXPECT_EQ(said.find(other_key), std::string::npos) << said;
        EXPECT_EQ(said.find(upper_key), std::string::npos) << said;
    }
    EXPECT_TRUE(main_window.visible);
    EXPECT_TRUE(nothing_carried_out());
}

TEST_F(RequestChannel, AnswersArgumentErrorsWithTheirText) {
    struct Case {
        std::string cmd;
        json args;
        std::string error;
    };
    // A null counts as present with the wrong type, not as missing. 1e12 is stored as a
    // floating-point number and so is not accepted as whole, although its value is; 99999999999 is
    // an integer and gets past that check, but is too large, so it is reported as out of range.
    const std::vector<Case> cases{
        {"window.hide", json::object(), "window.hide: missing argument label"},
        {"window.minimize", {{"label", 1}}, "window.minimize: argument label must be a string"},
        {"window.is_visible", {{"label", nullptr}},
         "window.is_visible: argument label must be a string"},
        {"window.set_always_on_top", {{"label", "main"}},
         "window.set_always_on_top: missing argument value"},
        {"window.set_always_on_top", {{"label", "main"}, {"value", "true"}},
         "window.set_always_on_top: argument value must be a boolean"},
        {"window.set_always_on_top", {{"label", "main"}, {"value", 1}},
         "window.set_always_on_top: argument value must be a boolean"},
        {"window.set_size", {{"label", "main"}, {"height", 180}}, "window.set_size: missing argument width"},
        {"window.set_size", {{"label", "main"}, {"width", 350}}, "window.set_size: missing argument height"},
        {"window.set_size", {{"label", "main"}, {"width", 350.5}, {"height", 180}},
         "window.set_size: argument width must be a whole number"},
        {"window.set_size", {{"label", "main"}, {"width", "350"}, {"height", 180}},
         "window.set_size: argument width must be a whole number"},
        {"window.set_size", {{"label", "main"}, {"width", 350}, {"height", 1e12}},
         "window.set_size: argument height must be a whole number"},
        {"window.set_size", {{"label", "main"}, {"width", 350}, {"height", 99999999999LL}},
         "window.set_size: argument height is out of range"},
        {"window.keep_place", {{"label", "main"}, {"value", "on"}},
         "window.keep_place: argument value must be a boolean"},
        {"window.hide_over_fullscreen", {{"label", "main"}},
         "window.hide_over_fullscreen: missing argument value"},
        {"opener.open_url", json::object(), "opener.open_url: missing argument url"},
        {"opener.open_url", {{"url", {{"href", "https://x"}}}},
         "opener.open_url: argument url must be a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd + " " + c.args.dump());
        auto answer = ask(c.cmd, c.args);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    // The arguments are checked before anything is done, so even set_size with one good side
    // leaves the window alone.
    EXPECT_TRUE(nothing_carried_out());
}

TEST_F(RequestChannel, AnswerTextsHaveTheDocumentedShape) {
    // Compared as text, so the order of the fields and the lack of spaces are part of what is
    // checked.
    EXPECT_EQ(answer_text(3, json{{"width", 350}}), R"({"id":3,"ok":true,"value":{"width":350}})");
    EXPECT_EQ(answer_text(0, json(nullptr)), R"({"id":0,"ok":true,"value":null})");
    // This id is 2^53 - 1; it has to come out digit for digit, not rounded or in exponent form.
    EXPECT_EQ(answer_text(9007199254740991, fail("Command x not allowed by ACL")),
              R"({"id":9007199254740991,"ok":false,"error":"Command x not allowed by ACL"})");
    // A system message that is not UTF-8 still makes valid JSON.
    auto answer = answer_text(4, fail("cannot write \xff\"here\""));
    // The byte ff becomes EF BF BD, the UTF-8 form of U+FFFD, and the quotes in the message are
    // escaped.
    EXPECT_EQ(answer, "{\"id\":4,\"ok\":false,\"error\":\"cannot write \xEF\xBF\xBD\\\"here\\\"\"}");
    // With false as the third argument parse() gives a discarded value for bad JSON instead of
    // throwing.
    EXPECT_FALSE(json::parse(answer, nullptr, false).is_discarded());
}

TEST_F(RequestChannel, RefusesWhatIsNotGrantedAndCarriesNothingOut) {
    struct Case {
        RequestSource source;
        std::string cmd;
    };
    // Names that do not exist get the same text as names that are merely not granted. The last
    // case asks for a granted operation from another window: the label in its arguments says
    // "main", but the source of the request decides.
    const std::vector<Case> cases{
        {from_main, "window.close"},
        {from_main, "window.set_position"},
        {from_main, "window.set_decorations"},
        {from_main, "window.no_such_thing"},
        {from_main, "shell.execute"},
        {{.window_label = "settings", .document_url = own_document}, "window.hide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd + " from " + std::string(c.source.window_label));
        // The arguments are ones that window.hide could use, so its refusal comes from the
        // permission check and not from a missing argument.
        auto answer = ask_from(c.source, c.cmd,
                               {{"label", "main"}, {"value", false}, {"url", "https://x.org/"}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "Command " + c.cmd + " not allowed by ACL");
    }
    EXPECT_TRUE(nothing_carried_out());
}

TEST_F(RequestChannel, WindowActionsActOnTheLabelledWindowAndAnswerNull) {
    // The requests still come from "main", so the calls recorded here show that the label in the
    // arguments picks the window, while the permission follows the sender.
    auto& other = shell.add_window("other");
    struct Case {
        std::string cmd;
        json args;
        std::string call;
    };
    const std::vector<Case> cases{
        {"window.minimize", {{"label", "other"}}, "minimize"},
        {"window.hide", {{"label", "other"}}, "hide"},
        {"window.show", {{"label", "other"}}, "show"},
        {"window.set_always_on_top", {{"label", "other"}, {"value", true}},
         "set_always_on_top(true)"},
        {"window.set_always_on_top", {{"label", "other"}, {"value", false}},
         "set_always_on_top(false)"},
        {"window.set_size", {{"label", "other"}, {"width", 350}, {"height", 180}}, "set_size(350x180)"},
        {"window.set_size", {{"label", "other"}, {"width", 525}, {"height", 618}}, "set_size(525x618)"},
        {"window.keep_place", {{"label", "other"}, {"value", true}}, "set_keep_place(true)"},
        {"window.keep_place", {{"label", "other"}, {"value", false}}, "set_keep_place(false)"},
        {"window.hide_over_fullscreen", {{"label", "other"}, {"value", true}},
         "set_hide_over_fullscreen(true)"},
        {"window.hide_over_fullscreen", {{"label", "other"}, {"value", false}},
         "set_hide_over_fullscreen(false)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd + " " + c.args.dump());
        // Emptied each round so that the comparison below means exactly one call for each request.
        other.calls.clear();
        auto answer = ask(c.cmd, c.args);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, json(nullptr));
        EXPECT_EQ(other.calls, std::vector<std::string>{c.call});
    }
    EXPECT_TRUE(main_window.calls.empty());
}

TEST_F(RequestChannel, RefusesSizesOutsideTheBoundsWithoutResizing) {
    struct Case {
        int width;
        int height;
        std::string error;
    };
    // The bounds are inclusive: 350x180 and 525x618 are accepted in the test above, and 349, 526,
    // 179 and 619 lie one step outside. With both sides wrong, as in 4000x4000, only the width is
    // named, because it is checked first.
    const std::vector<Case> cases{
        {349, 180, "window.set_size: width must be from 350 to 525, not 349"},
        {526, 180, "window.set_size: width must be from 350 to 525, not 526"},
        {0, 180, "window.set_size: width must be from 350 to 525, not 0"},
        {-400, 180, "window.set_size: width must be from 350 to 525, not -400"},
        {350, 179, "window.set_size: height must be from 180 to 618, not 179"},
        {350, 619, "window.set_size: height must be from 180 to 618, not 619"},
        {4000, 4000, "window.set_size: width must be from 350 to 525, not 4000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto answer = ask("window.set_size", {{"label", "main"}, {"width", c.width}, {"height", c.height}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    EXPECT_TRUE(nothing_carried_out());
}

TEST_F(RequestChannel, DragOperationsActOnTheRequestingWindowWhateverTheLabelSays) {
    auto& other = shell.add_window("other");
    // These two take their window from the source of the request, so they work without a label and
    // ignore one that names another window.
    for (std::string cmd : {"window.start_dragging", "window.toggle_maximize"}) {
        SCOPED_TRACE(cmd);
        for (const json& args : {json::object(), json{{"label", "other"}}}) {
            main_window.calls.clear();
            auto answer = ask(cmd, args);
            ASSERT_TRUE(answer) << answer.error();
            EXPECT_EQ(*answer, json(nullptr));
            // Cuts off "window.", seven characters, which leaves the name the fake records:
            // "window.start_dragging" becomes "start_dragging".
            EXPECT_EQ(main_window.calls, std::vector<std::string>{cmd.substr(7)});
        }
    }
    EXPECT_TRUE(other.calls.empty());
    // Set by the first command and still set after toggle_maximize has run.
    EXPECT_TRUE(main_window.dragging);
}

TEST_F(RequestChannel, ReadsAreAnsweredByTheLabelledWindowInTheirShapes) {
    main_window.inner = {350, 180};
    // A negative position is valid and has to keep its sign in the answer.
    main_window.outer_at = {-8, 40};
    main_window.scale = 1.5;
    main_window.colour_theme = Theme::dark;
    main_window.always_on_top = true;
    main_window.visible = false;
    const Monitor wide{.name = "DP-1",
                       .scale_factor = 2,
                       .position = {0, 0},
                       .size = {3840, 2160},
                       .work_position = {0, 64},
                       .work_size = {3840, 2096}};
    const json wide_json{{"name", "DP-1"},
                         {"scaleFactor", 2},
                         {"position", {{"x", 0}, {"y", 0}}},
                         {"size", {{"width", 3840}, {"height", 2160}}},
                         {"workArea",
                          {{"position", {{"x", 0}, {"y", 64}}},
                           {"size", {{"width", 3840}, {"height", 2096}}}}}};
    // Differs from `wide` only in the name and the scale, to show that a missing name becomes null
    // and a fractional scale is kept.
    Monitor unnamed = wide;
    unnamed.name.reset();
    unnamed.scale_factor = 1.25;
    json unnamed_json = wide_json;
    unnamed_json["name"] = nullptr;
    unnamed_json["scaleFactor"] = 1.25;
    struct Case {
        std::string cmd;
        json answer;
    };
    // Asked while the window has no screens: the current monitor is then null and the list an
    // empty array, not errors.
    const std::vector<Case> no_monitor{
        {"window.inner_size", {{"width", 350}, {"height", 180}}},
        {"window.outer_position", {{"x", -8}, {"y", 40}}},
        {"window.scale_factor", 1.5},
        {"window.theme", "dark"},
        {"window.title", "main"},
        {"window.current_monitor", nullptr},
        {"window.available_monitors", json::array()},
        {"window.is_always_on_top", true},
        {"window.is_visible", false},
    };
    const std::vector<Case> two_monitors{
        {"window.current_monitor", wide_json},
        {"window.primary_monitor", wide_json},
        {"window.available_monitors", {wide_json, unnamed_json}},
    };
    // The order matters: the screens are filled in for the second list and not emptied again, so
    // the cases without monitors have to run first.
    for (const auto* cases : {&no_monitor, &two_monitors}) {
        if (cases == &two_monitors) main_window.screens = {wide, unnamed};
        for (const auto& c : *cases) {
            SCOPED_TRACE(c.cmd);
            main_window.calls.clear();
            auto answer = ask(c.cmd, {{"label", "main"}});
            ASSERT_TRUE(answer) << answer.error();
            // Compared as text because json treats 2 and 2.0 as equal; a whole scale has to be
            // written as 2, while 1.5 keeps its fraction.
            EXPECT_EQ(answer->dump(), c.answer.dump());
            // The three monitor reads are one read of the window's.
            const bool of_monitors = c.cmd.find("monitor") != std::string::npos;
            EXPECT_EQ(main_window.calls, std::vector<std::string>{of_monitors ? "monitors" : c.cmd.substr(7)});
        }
    }
}

TEST_F(RequestChannel, EveryGrantedOperationIsCarriedOut) {
    // One set of arguments serves every operation, and each ignores those it does not use. The
    // size has to lie within the bounds of set_size, and the address has to be one that
    // opener.open_url accepts.
    const json args{{"label", "main"},
                    {"value", true},
                    {"url", "https://example.com/"},
                    {"zones", {"Asia/Almaty"}},
                    {"at", 0},
                    {"width", 400},
                    {"height", 224}};
    // Walks the permission table itself, so an operation that is granted but has no working
    // handler fails here without a change to this test.
    for (const auto& entry : permission_set().entries) {
        std::string cmd(entry.operation);
        SCOPED_TRACE(cmd);
        main_window.calls.clear();
        autostart.calls.clear();
        launcher.launched.clear();
        host.zones.read.clear();

        if (cmd == "events.listen") {  // answered by the next event, not now
            // The source holds only a pointer to this function, so it has to exist for as long as
            // the request is being handled.
            const PageEvents::Deliver later = [](const std::string&) {};
            RequestSource waiting = from_main;
            waiting.answer_later = &later;
            const json request{{"key", key.hex()}, {"id", 1}, {"cmd", cmd}, {"args", args}};
            // Built by hand because ask() would report the missing answer as a failure; here it is
            // the expected result, and the listener count shows that the request was kept.
            EXPECT_FALSE(send_text(request.dump(), waiting));
            EXPECT_EQ(host.events.listeners(), 1u);
            continue;
        }
        auto answer = ask(cmd, args);
        ASSERT_TRUE(answer) << answer.error();
        // A plain success is not enough: one of the fakes must have recorded something. The app
        // operations and storage.status leave no such record, so for them the answer itself has to
        // do.
        bool reached_something = !main_window.calls.empty() || !autostart.calls.empty() ||
                                 !launcher.launched.empty() || !host.zones.read.empty() ||
                                 cmd.starts_with("app.") || cmd == "storage.status";
        EXPECT_TRUE(reached_something);
    }
}

TEST_F(RequestChannel, UnknownWindowsAreNamedInTheError) {
    // All three are granted to the sender, so the permission check passes and it is the lookup of
    // "ghost" that fails. The unused value does not disturb the two that take only a label.
    for (std::string cmd : {"window.hide", "window.set_always_on_top", "window.is_maximized"}) {
        SCOPED_TRACE(cmd);
        auto answer = ask(cmd, {{"label", "ghost"}, {"value", true}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "window not found: ghost");
    }
    // Makes the lookup fail for the sender's own window as well. start_dragging takes no label, so
    // the error names the window that asked.
    shell.make_fail("find_window");
    auto answer = ask("window.start_dragging");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "window not found: main");
}

TEST_F(RequestChannel, OperationErrorsReachThePageAndChangeNothing) {
    // The messages set here have to reach the page word for word, with no operation name put in
    // front, unlike the argument errors.
    main_window.make_fail("hide", "the window is gone");
    main_window.make_fail("set_always_on_top", "no window manager");
    main_window.make_fail("read", "not realized");
    autostart.make_fail("enable", "cannot write /x/autostart/tzolvan-clock.desktop: Read-only");
    autostart.make_fail("is_enabled", "cannot read the login entry");
    launcher.make_fail("launch", "no handler for https");
    struct Case {
        std::string cmd;
        json args;
        std::string error;
    };
    const std::vector<Case> cases{
        {"window.hide", {{"label", "main"}}, "the window is gone"},
        {"window.set_always_on_top", {{"label", "main"}, {"value", true}}, "no window manager"},
        {"window.outer_position", {{"label", "main"}}, "not realized"},
        {"autostart.enable", json::object(),
         "cannot write /x/autostart/tzolvan-clock.desktop: Read-only"},
        {"autostart.is_enabled", json::object(), "cannot read the login entry"},
        {"opener.open_url", {{"url", "https://example.com/"}}, "no handler for https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        auto answer = ask(c.cmd, c.args);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.error);
    }
    // An operation that reports an error must leave the state as it was, so the window is still
    // shown, not on top, and no login entry exists.
    EXPECT_TRUE(main_window.visible);
    EXPECT_FALSE(main_window.always_on_top);
    EXPECT_FALSE(autostart.registered);
}

TEST_F(RequestChannel, AnswersTheApplicationsIdentity) {
    // Comparing the Result with a plain value also fails when it holds an error, so no separate
    // check for success is needed.
    EXPECT_EQ(ask("app.name"), json("tzolvan-clock"));
    EXPECT_EQ(ask("app.version"), json("0.1.0"));
    EXPECT_EQ(ask("app.identifier"), json("com.tzolvan.clock"));
    // This comes from the text given to the fixture's host, not from the application's identity as
    // the three above do.
    EXPECT_EQ(ask("app.shell_version"), json("2.50.1"));
}

TEST_F(RequestChannel, SaysWhetherTheSettingsReachTheDiskAndWhyNot) {
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    EXPECT_EQ(ask("storage.status"), (json{{"writable", true}, {"reason", nullptr}}));
    // Changed between two requests to show that the answer is worked out anew each time and not
    // remembered.
    host.storage.unsaved_reason = "the data folder cannot be written (Permission denied)";
    EXPECT_EQ(ask("storage.status"),
              (json{{"writable", false},
                    {"reason", "the data folder cannot be written (Permission denied)"}}));
}

TEST_F(RequestChannel, StartAtLoginQueryFollowsRegisterAndRemove) {
    // Each line depends on the state left by the one before. The actions answer null, so the new
    // state is visible only through the query.
    EXPECT_EQ(ask("autostart.is_enabled"), json(false));
    EXPECT_EQ(ask("autostart.enable"), json(nullptr));
    EXPECT_EQ(ask("autostart.is_enabled"), json(true));
    EXPECT_EQ(ask("autostart.disable"), json(nullptr));
    EXPECT_EQ(ask("autostart.is_enabled"), json(false));
}

TEST_F(RequestChannel, OpensOnlyAddressesInScope) {
    EXPECT_EQ(ask("opener.open_url", {{"url", "https://example.com/a?b=c"}}), json(nullptr));
    EXPECT_EQ(ask("opener.open_url", {{"url", "mailto:someone@example.com"}}), json(nullptr));

    // Two schemes out of scope, and an http address with a single slash, which is refused although
    // its scheme looks familiar.
    for (std::string url : {"file:///etc/passwd", "javascript:alert(1)", "http:/x"}) {
        SCOPED_TRACE(url);
        auto answer = ask("opener.open_url", {{"url", url}});
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "Not allowed to open url " + url);
    }
    const std::vector<std::string> opened{"https://example.com/a?b=c",
                                          "mailto:someone@example.com"};
    // Only the two accepted addresses reached the launcher, unchanged and in the order they were
    // asked for.
    EXPECT_EQ(launcher.launched, opened);
}

TEST_F(RequestChannel, ListsTheZonesTheirFormerNamesCountriesAndCities) {
    auto answer = ask("timezone.list");
    ASSERT_TRUE(answer) << answer.error();
    // A braced list of string pairs becomes a JSON object, which is right for the former names and
    // the countries. The cities have to stay a list of pairs, so they are spelled out with
    // json::array.
    EXPECT_EQ(*answer, (json{{"zones", {"Asia/Almaty", "Europe/Kyiv"}},
                             {"formerNames", {{"Europe/Kiev", "Europe/Kyiv"}}},
                             {"countries", {{"Europe/Kyiv", "Ukraine"}}},
                             {"cities", json::array({json::array({"Almaty", "Asia/Almaty"}),
                                                     json::array({"Odesa", "Europe/Kyiv"})})},
                             {"system", nullptr}}));
    // Until this is set the fake reports no zone of its own, and "system" is null in the answer
    // above.
    host.zones.system = "Europe/Kyiv";
    EXPECT_EQ(ask("timezone.list")->at("system"), "Europe/Kyiv");
}

TEST_F(RequestChannel, AnswersForTheSystemsOwnRuleButNoOtherUnknownName) {
    // The system's setting may be a rule and not a name from the database. It is then accepted
    // only because it equals this text: the second rule in the request is just as well formed but
    // gets null.
    host.zones.system = "EST5EDT,M3.2.0,M11.1.0";
    auto answer = ask("timezone.offsets",
                      {{"zones", {"EST5EDT,M3.2.0,M11.1.0", "CET-1CEST,M3.5.0,M10.5.0/3", ""}},
                       {"at", 1797422400000.0}});
    ASSERT_TRUE(answer) << answer.error();
    // The time goes in as 1797422400000 milliseconds. The interval here reaches one hour to each
    // side, so `from` is 1797418800000 and `until` is 1797426000000; the offset is in seconds,
    // -18000 being five hours behind UTC.
    EXPECT_EQ(*answer, (json{{"EST5EDT,M3.2.0,M11.1.0",
                              {{"offset", -18000}, {"abbreviation", "EST"},
                               {"from", (1797422400 - 3600) * 1000LL},
                               {"until", (1797422400 + 3600) * 1000LL}}},
                             {"CET-1CEST,M3.5.0,M10.5.0/3", nullptr},
                             {"", nullptr}}));
    // The names are read once for the whole request, then only the accepted zone. The refused rule
    // and the empty name never reach the database.
    EXPECT_EQ(host.zones.read, (std::vector<std::string>{"names", "EST5EDT,M3.2.0,M11.1.0"}));
}

TEST_F(RequestChannel, AnswersZoneOffsetsAndReadsOnlyKnownZones) {
    // 2026-12-16T12:00:00.500Z; a former name is answered under the name the page used
    auto answer = ask("timezone.offsets",
                      {{"zones", {"Europe/Kiev", "Asia/Almaty", "../../etc/passwd", "Mars/Base"}},
                       {"at", 1797422400500.0}});
    ASSERT_TRUE(answer) << answer.error();
    // The half second is dropped: Almaty's interval is counted from 1797422400 seconds, with the
    // same horizon before and after. Unknown names get null without spoiling the answer for the
    // others.
    EXPECT_EQ(*answer, (json{
        {"Europe/Kiev",
         {{"offset", 7200}, {"abbreviation", "EET"}, {"from", 1792890000000}, {"until", 1806195600000}}},
        {"Asia/Almaty",
         {{"offset", 18000}, {"abbreviation", "+05"},
          {"from", (1797422400 - interval_horizon_seconds) * 1000},
          {"until", (1797422400 + interval_horizon_seconds) * 1000}}},
        {"../../etc/passwd", nullptr},
        {"Mars/Base", nullptr}}));
    // A former name is looked up as the page wrote it, and the text that looks like a path is
    // turned away before a zone is read.
    EXPECT_EQ(host.zones.read, (std::vector<std::string>{"names", "Europe/Kiev", "Asia/Almaty"}));
}

TEST_F(RequestChannel, RefusesZoneOffsetRequestsOfTheWrongShape) {
    // The last case repeats one known zone 1001 times, so the limit counts the items in the array
    // and not the different zones. The time 9e15 is a proper number but lies beyond the 8.64e15
    // milliseconds a JavaScript date can reach.
    const std::vector<std::pair<json, std::string>> cases{
        {{{"at", 0}}, "timezone.offsets: missing argument zones"},
        {{{"zones", "Asia/Almaty"}, {"at", 0}},
         "timezone.offsets: argument zones must be an array of zone names"},
        {{{"zones", {"Asia/Almaty", 5}}, {"at", 0}},
         "timezone.offsets: argument zones must hold only strings"},
        {{{"zones", {"Asia/Almaty"}}}, "timezone.offsets: missing argument at"},
        {{{"zones", {"Asia/Almaty"}}, {"at", "now"}},
         "timezone.offsets: argument at must be a number of milliseconds"},
        {{{"zones", {"Asia/Almaty"}}, {"at", 9e15}},
         "timezone.offsets: argument at is outside the range of dates"},
        {{{"zones", json(std::vector<std::string>(1001, "Asia/Almaty"))}, {"at", 0}},
         "timezone.offsets: at most 1000 zones at a time"},
    };
    for (const auto& [args, error] : cases) {
        auto answer = ask("timezone.offsets", args);
        ASSERT_FALSE(answer) << args.dump();
        EXPECT_EQ(answer.error(), error);
    }
    // Not even the names were read, so the shape of the whole request is checked before the
    // database is touched.
    EXPECT_TRUE(host.zones.read.empty());
}

TEST_F(RequestChannel, SaysWhyTheZoneDatabaseCouldNotAnswer) {
    // The zone is a known one, so the names are accepted and it is the reading of its interval
    // that fails. That makes the whole request an error, whereas an unknown name only gets null.
    host.zones.make_fail("interval_at", "cannot read the time zone Asia/Almaty");
    auto offsets = ask("timezone.offsets", {{"zones", {"Asia/Almaty"}}, {"at", 0}});
    ASSERT_FALSE(offsets);
    EXPECT_EQ(offsets.error(), "cannot read the time zone Asia/Almaty");

    host.zones.make_fail("names", "cannot read the system's time-zone database: gone");
    // Both commands need the names first, so both end with this error; timezone.list ignores the
    // extra arguments.
    for (const auto& cmd : {"timezone.list", "timezone.offsets"}) {
        auto answer = ask(cmd, {{"zones", {"Asia/Almaty"}}, {"at", 0}});
        ASSERT_FALSE(answer) << cmd;
        EXPECT_EQ(answer.error(), "cannot read the system's time-zone database: gone");
    }
}

TEST_F(RequestChannel, AnswersAnExceptionAsAnErrorInsteadOfLettingItOut) {
    // The other fakes report errors through Result; this one throws, as a failed allocation would.
    struct ThrowingLauncher final : UrlLauncher {
        Result<> launch(const std::string&) override { throw std::runtime_error("no memory"); }
    } throwing;
    // A second set of services that shares the fixture's fakes except for the launcher.
    // send_text() passes the fixture's own set, so this test has to call answer_page_request
    // directly.
    HostServices with_throwing_launcher{.shell = shell,
                                        .autostart = autostart,
                                        .launcher = throwing,
                                        .zones = host.zones,
                                        .events = host.events,
                                        .storage = host.storage,
                                        .permissions = permission_set(),
                                        .identity = app_identity,
                                        .engine_version = "2.50.1"};
    json request{{"key", key.hex()},
                 {"id", 12},
                 {"cmd", "opener.open_url"},
                 {"args", {{"url", "https://example.com/"}}}};

    auto answer = answer_page_request(request.dump(), key, from_main, with_throwing_launcher);
    ASSERT_TRUE(answer.has_value());
    // The id is kept even though the operation threw, so the page can still match the error to its
    // request.
    EXPECT_EQ(*answer, R"({"id":12,"ok":false,"error":"request failed: no memory"})");
}

// --- the request key ------------------------------------------------------------------------

TEST(RequestKey, IsThirtyTwoLowercaseHexDigits) {
    // Two digits for each of the sixteen bytes, in order; the second line shows that a leading
    // zero is kept, so the length does not depend on the values.
    EXPECT_EQ(counting_key(0xf0).hex(), "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    EXPECT_EQ(counting_key(0x00).hex(), "000102030405060708090a0b0c0d0e0f");
}

TEST(RequestKey, ReadsTheSourceUntilTheKeyIsFull) {
    int calls = 0;
    std::uint8_t next = 1;
    // Gives three bytes at a time.
    auto trickle = [&](std::span<std::uint8_t> buffer) -> Result<std::size_t> {
        // Counts the reads, while `next` runs on across them, so a byte that was skipped, repeated
        // or overwritten would change the key's text.
        ++calls;
        std::size_t n = std::min<std::size_t>(buffer.size(), 3);
        for (std::size_t i = 0; i < n; ++i) buffer[i] = next++;
        return n;
    };
    auto key = read_request_key(trickle);
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(key->hex(), counting_key(1).hex());
    // Five reads of three give fifteen bytes, and a sixth supplies the last one: 3 * 5 + 1 = 16.
    EXPECT_EQ(calls, 6);
}

TEST(RequestKey, FailsWithTheSourcesErrorInsteadOfFallingBack) {
    auto broken = [](std::span<std::uint8_t>) -> Result<std::size_t> {
        return fail("Function not implemented");
    };
    // The source's own message is kept after a fixed beginning, and no key is made from anything
    // else.
    auto key = read_request_key(broken);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error(), "cannot read the system's random source: Function not implemented");

    // A source that reports success but gives no bytes has to count as a failure too; a loop
    // waiting for a full key would otherwise never end.
    auto empty = [](std::span<std::uint8_t>) -> Result<std::size_t> { return 0; };
    EXPECT_FALSE(read_request_key(empty));
}

TEST(RequestKey, MatchesOnlyItsOwnExactText) {
    auto key = counting_key(0);
    auto text = key.hex();
    EXPECT_TRUE(key_matches(key, text));

    // Picks a digit that is sure to differ whatever the key: here the final "f" becomes "0" and
    // the leading "0" becomes "1".
    auto last_changed = text;
    last_changed.back() = last_changed.back() == '0' ? '1' : '0';
    auto first_changed = text;
    first_changed.front() = first_changed.front() == '0' ? '1' : '0';
    // Covers a difference at either end, a text one digit short or long, an empty one, and one of
    // the right length with other digits, so neither a matching start nor a matching length is
    // enough.
    for (const std::string& other : {last_changed, first_changed, text.substr(0, 31), text + "f",
                                     std::string(), std::string(32, '0')}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(key_matches(key, other));
    }
}

}  // namespace
}  // namespace tz
