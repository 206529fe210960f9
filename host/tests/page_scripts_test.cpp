// The page scripts run under node against a small stand-in DOM (page_scripts_harness.mjs):
// each scenario sends one event and reports what the script did with it.
#include "core/page_scripts.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tz {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened yields an empty string here, because inserting an empty stream
// buffer adds no characters. A harness that wrote nothing therefore shows up in the caller's
// checks and not as an exception.
std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the script once per scenario and answers one outcome per scenario.
std::vector<json> run_scenarios(std::string_view script, const json& scenarios) {
    // Writes the script and the scenarios to a temporary folder, runs node on them once and reads
    // its answer back. Trouble is recorded as a test failure and answered with an empty list, so
    // the caller has to compare sizes before it indexes the result.
    std::string folder_pattern = (fs::temp_directory_path() / "tz-page-scripts-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer. After the call the pattern holds the name of the new folder.
    if (!mkdtemp(folder_pattern.data())) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return {};
    }
    fs::path folder = folder_pattern;
    // Both streams are temporaries that close at the end of their statement, so the files are
    // completely written before node opens them.
    std::ofstream(folder / "script.js") << script;
    std::ofstream(folder / "scenarios.json") << scenarios.dump();

    fs::path harness = fs::path(TZ_SOURCE_DIR) / "host/tests/page_scripts_harness.mjs";
    // The quotes keep a path with spaces together in the shell. The two output streams go to
    // different files, so a warning from node cannot end up inside the JSON on standard output.
    std::string command = "node '" + harness.string() + "' '" + (folder / "script.js").string() +
                          "' '" + (folder / "scenarios.json").string() + "' > '" +
                          (folder / "out.json").string() + "' 2> '" +
                          (folder / "err.txt").string() + "'";
    int status = std::system(command.c_str());
    // Both files have to be read before the folder is removed, because the failure messages below
    // quote them.
    auto out = read_text(folder / "out.json");
    auto err = read_text(folder / "err.txt");
    fs::remove_all(folder);

    if (status != 0) {
        ADD_FAILURE() << "node failed (" << status << "): " << err;
        return {};
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and so takes the failure branch. The size check keeps outcome i paired with scenario i.
    auto outcomes = json::parse(out, nullptr, false);
    if (!outcomes.is_array() || outcomes.size() != scenarios.size()) {
        ADD_FAILURE() << "unexpected harness output: " << out << err;
        return {};
    }
    return outcomes.get<std::vector<json>>();
}

// The defaults describe an event that the script left alone: not prevented, not stopped, no call
// to the host. That is why an empty pair of braces in the case tables means "nothing happens".
struct Expected {
    bool prevented = false;
    bool stopped = false;
    // Calls in the order they were made, each as a pair of command name and argument object.
    json invoked = json::array();
};

// The name appears just in the failure trace; the harness receives the JSON alone.
struct Scenario {
    std::string name;
    json scenario;
    Expected expected;
};

// Sends the whole table through a single node run and compares the outcomes by position. The
// listeners argument is the full list the script is expected to register, checked again in each
// scenario.
void expect_outcomes(std::string_view script, const std::vector<Scenario>& cases,
                     const json& listeners) {
    json scenarios = json::array();
    for (const auto& c : cases) scenarios.push_back(c.scenario);
    auto outcomes = run_scenarios(script, scenarios);
    // Stops here when the run failed. Without it the loop would index an empty vector.
    ASSERT_EQ(outcomes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& outcome = outcomes[i];
        // An error or an unhandled rejection counts as a failure even where the scenario makes the
        // bridge throw or refuse, so the script has to swallow both.
        EXPECT_EQ(outcome["error"], nullptr);
        EXPECT_EQ(outcome["unhandled"], 0);
        EXPECT_EQ(outcome["listeners"], listeners);
        EXPECT_EQ(outcome["prevented"], cases[i].expected.prevented);
        EXPECT_EQ(outcome["stopped"], cases[i].expected.stopped);
        EXPECT_EQ(outcome["invoked"], cases[i].expected.invoked);
    }
}

// The target key is left out altogether when no target is given, so the node looks like a link
// without that attribute and not like one with an empty value.
json link(std::string href, std::string target = "") {
    json node{{"tag", "a"}, {"href", href}};
    if (!target.empty()) node["target"] = target;
    return node;
}

// A plain primary click unless the modifiers say otherwise. The path starts at the innermost
// element, and host selects how the bridge behaves: resolve, reject, throw or missing.
json click(json path, json modifiers = json::object(), std::string host = "resolve") {
    json event{{"type", "click"}, {"button", 0}, {"detail", 1}};
    // The merge overwrites as well as adds: a modifier of button 1 replaces the 0 set above and
    // leaves detail at 1.
    event.update(modifiers);
    return {{"event", event}, {"path", path}, {"host", host}};
}

// The outcome of a link handed to the host: the browser's own navigation is prevented and there is
// one call with the address. Stopped keeps its default of false, so other listeners still see the
// click.
Expected opened(const std::string& url) {
    return {.prevented = true,
            .invoked = json::array({json::array({"opener.open_url", {{"url", url}}})})};
}

// A link leaves the page when it targets a new window or when ctrl or shift asks for one. The
// expected address is the resolved one, so the upper-case scheme and host come out in lower case.
TEST(LinkClickScript, SendsNewWindowLinksOfWebMailAndPhoneToTheOpener) {
    const json span{{"tag", "span"}};
    const json div{{"tag", "div"}};
    const json new_window_link = link("https://example.com/", "_blank");
    const json same_window_link = link("https://example.com/");
    // The click is prevented whether the host refuses, the bridge throws or there is no bridge at
    // all. In the last case the list of calls stays empty, because there was nothing to call.
    const std::vector<Scenario> cases{
        {"https in a new window", click({link("https://example.com/a", "_blank")}),
         opened("https://example.com/a")},
        {"http", click({link("http://example.com/", "_blank")}), opened("http://example.com/")},
        {"mailto", click({link("mailto:ann@example.com", "_blank")}),
         opened("mailto:ann@example.com")},
        {"tel", click({link("tel:+4930123", "_blank")}), opened("tel:+4930123")},
        {"upper-case scheme and target", click({link("HTTPS://Example.com/x", "_BLANK")}),
         opened("https://example.com/x")},
        {"click on an element inside the link",
         click({span, link("https://example.com/", "_blank"), div}),
         opened("https://example.com/")},
        {"ctrl held on a same-window link",
         click({same_window_link}, {{"ctrlKey", true}}), opened("https://example.com/")},
        {"shift held on a same-window link",
         click({same_window_link}, {{"shiftKey", true}}), opened("https://example.com/")},
        {"the host refuses", click({new_window_link}, json::object(), "reject"),
         opened("https://example.com/")},
        {"the bridge throws", click({new_window_link}, json::object(), "throw"),
         opened("https://example.com/")},
        {"no bridge", click({new_window_link}, json::object(), "missing"), {.prevented = true}},
    };
    // A bubbling listener on the window runs after the handlers of the elements below it, which
    // lets the script see that the page has already cancelled a click.
    expect_outcomes(link_click_script(), cases,
                    json::array({{{"on", "window"}, {"type", "click"}, {"capture", false}}}));
}

// The counterpart of the test above: a new-window target is not enough when the scheme, the
// button, a held key or an earlier handler speaks against it.
TEST(LinkClickScript, LeavesEveryOtherClickAlone) {
    const json span{{"tag", "span"}};
    // Built by hand because link() always sets an address. It has a target but no href, and the
    // search has to end at it although a complete link lies further out on the path.
    const json no_href{{"tag", "a"}, {"target", "_blank"}};
    const std::vector<Scenario> cases{
        {"same-window link", click({link("https://example.com/")}), {}},
        {"other target", click({link("https://example.com/", "_self")}), {}},
        {"file scheme", click({link("file:///etc/passwd", "_blank")}), {}},
        {"javascript scheme", click({link("javascript:alert(1)", "_blank")}), {}},
        {"the page's own scheme", click({link("/settings", "_blank")}), {}},
        {"ftp scheme", click({link("ftp://example.com/", "_blank")}), {}},
        {"data scheme", click({link("data:text/plain,hi", "_blank")}, {{"ctrlKey", true}}), {}},
        {"meta held", click({link("https://example.com/", "_blank")}, {{"metaKey", true}}), {}},
        {"alt held", click({link("https://example.com/", "_blank")}, {{"altKey", true}}), {}},
        {"middle button", click({link("https://example.com/", "_blank")}, {{"button", 1}}), {}},
        {"already cancelled",
         click({link("https://example.com/", "_blank")}, {{"defaultPrevented", true}}), {}},
        {"no link on the path", click({span, {{"tag", "div"}}}), {}},
        {"nearest link has no href", click({span, no_href, link("https://example.com/", "_blank")}),
         {}},
    };
    expect_outcomes(link_click_script(), cases,
                    json::array({{{"on", "window"}, {"type", "click"}, {"capture", false}}}));
}

// The type is a parameter so that releases and clicks can be shown to have no effect. Detail
// carries the click count, which decides between moving and maximizing.
json press(std::string type, json path, int button, int detail, std::string host = "resolve") {
    return {{"event", {{"type", type}, {"button", button}, {"detail", detail}}},
            {"path", path},
            {"host", host}};
}

// No marker and an empty marker are different things: nullopt leaves the attribute off, while an
// empty string adds it without a value, which still marks the element.
json element(std::string tag, std::optional<std::string> marker) {
    json node{{"tag", tag}, {"attrs", json::object()}};
    if (marker) node["attrs"][std::string(drag_region_attribute)] = *marker;
    return node;
}

// Unlike an opened link, a press that is taken is also stopped, so the page's later handlers do
// not see it. The command goes out with an empty argument object and names no window.
Expected taken(const std::string& cmd) {
    return {.prevented = true,
            .stopped = true,
            .invoked = json::array({json::array({cmd, json::object()})})};
}

// A count of 1 starts a drag and 2 toggles maximize; 0 and 3 do nothing. Any marker value except
// "false" counts, even "0". The innermost element decides alone: the marked title inside the bar
// drags, the unmarked button inside the same bar does not.
TEST(DragRegionScript, TurnsPrimaryPressesOnMarkedElementsIntoWindowMoves) {
    const json bar = element("div", "");
    const json title = element("span", "true");
    const json button = element("button", std::nullopt);
    const std::vector<Scenario> cases{
        {"single press", press("mousedown", {bar}, 0, 1), taken("window.start_dragging")},
        {"double click", press("mousedown", {bar}, 0, 2), taken("window.toggle_maximize")},
        {"marked with a value", press("mousedown", {title, bar}, 0, 1),
         taken("window.start_dragging")},
        {"marked with 0", press("mousedown", {element("div", "0")}, 0, 1),
         taken("window.start_dragging")},
        {"the host refuses", press("mousedown", {bar}, 0, 1, "reject"),
         taken("window.start_dragging")},
        {"the bridge throws", press("mousedown", {bar}, 0, 2, "throw"),
         taken("window.toggle_maximize")},
        {"triple click", press("mousedown", {bar}, 0, 3), {}},
        {"no click count", press("mousedown", {bar}, 0, 0), {}},
        {"secondary button", press("mousedown", {bar}, 2, 1), {}},
        {"middle button", press("mousedown", {bar}, 1, 1), {}},
        {"marked false", press("mousedown", {element("div", "false")}, 0, 1), {}},
        {"unmarked element inside a marked one", press("mousedown", {button, bar}, 0, 1), {}},
        {"release", press("mouseup", {bar}, 0, 1), {}},
        {"click", press("click", {bar}, 0, 1), {}},
    };
    // Capturing on the document puts the script ahead of handlers on the elements themselves, so
    // it can stop a press before they receive it.
    expect_outcomes(drag_region_script(), cases,
                    json::array({{{"on", "document"}, {"type", "mousedown"}, {"capture", true}}}));
}

}  // namespace
}  // namespace tz
