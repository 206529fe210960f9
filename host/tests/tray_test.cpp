#include "lib/tray.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tz {
namespace {

// A window that records every operation and answers from its fields.
class RecordingWindow : public Window {
public:
    Result<bool> visible = false;
    Result<bool> on_top = false;
    std::set<std::string> failing;  // operations that answer with an error
    std::vector<std::string> calls;

    std::string_view label() const override { return "main"; }
    Result<bool> is_visible() override { return query("is_visible", visible); }
    Result<bool> is_always_on_top() override { return query("is_always_on_top", on_top); }
    Result<> hide() override { return change("hide", visible, false); }
    Result<> show() override { return change("show", visible, true); }
    Result<> set_focus() override { return op("set_focus"); }
    Result<> minimize() override { return op("minimize"); }
    Result<> set_always_on_top(bool value) override {
        return change(value ? "set_always_on_top(true)" : "set_always_on_top(false)", on_top,
                      value);
    }
    Result<> start_dragging() override { return op("start_dragging"); }
    Result<> toggle_maximize() override { return op("toggle_maximize"); }
    Result<nlohmann::json> read(std::string_view query) override {
        calls.push_back("read " + std::string(query));
        return fail("not read by the tray");
    }

private:
    Result<bool> query(const std::string& name, const Result<bool>& answer) {
        calls.push_back(name);
        return answer;
    }
    Result<> op(const std::string& name) {
        calls.push_back(name);
        if (failing.contains(name)) return fail(name + " failed");
        return {};
    }
    // An operation that succeeds also changes what the window answers next.
    Result<> change(const std::string& name, Result<bool>& state, bool value) {
        auto result = op(name);
        if (result) state = value;
        return result;
    }
};

struct Exited {
    int status;
};

class RecordingShell : public Shell {
public:
    std::map<std::string, Window*, std::less<>> windows;
    std::optional<RgbaIcon> icon;
    Result<> tray_answer;
    std::vector<TrayDefinition> trays;
    std::vector<std::string> lookups;

    Window* find_window(std::string_view label) override {
        lookups.emplace_back(label);
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second;
    }
    const RgbaIcon* default_window_icon() const override { return icon ? &*icon : nullptr; }
    Result<> create_tray(const TrayDefinition& tray) override {
        trays.push_back(tray);
        return tray_answer;
    }
    [[noreturn]] void exit(int status) override { throw Exited{status}; }
};

using Calls = std::vector<std::string>;

const std::array<std::uint8_t, 16 * 16 * 4> icon_pixels = [] {
    std::array<std::uint8_t, 16 * 16 * 4> pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    return pixels;
}();

class TrayTest : public ::testing::Test {
protected:
    RecordingWindow window;
    RecordingShell shell;

    void SetUp() override {
        shell.windows.emplace("main", &window);
        shell.icon = RgbaIcon{16, 16, icon_pixels};
    }
};

// --- setup_tray ----------------------------------------------------------------

TEST_F(TrayTest, SetupBuildsTheIconWithTheFixedMenuAndTooltip) {
    ASSERT_TRUE(setup_tray(shell).has_value());
    ASSERT_EQ(shell.trays.size(), 1u);
    const TrayDefinition& tray = shell.trays.front();

    EXPECT_EQ(tray.tooltip, "Tzolvan Clock");
    EXPECT_TRUE(tray.menu_on_left_click);
    ASSERT_EQ(tray.menu.size(), 3u);
    const std::array<std::pair<std::string, std::string>, 3> expected{{
        {"show_hide", "Show/Hide"}, {"always_on_top", "Always on Top"}, {"quit", "Quit"}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(tray.menu[i].id, expected[i].first);
        EXPECT_EQ(tray.menu[i].label, expected[i].second);
        EXPECT_TRUE(tray.menu[i].enabled);
    }

    EXPECT_EQ(tray.icon.width, 16);
    EXPECT_EQ(tray.icon.height, 16);
    ASSERT_EQ(tray.icon.rgba.size(), icon_pixels.size());
    EXPECT_TRUE(std::equal(tray.icon.rgba.begin(), tray.icon.rgba.end(), icon_pixels.begin()));
}

TEST_F(TrayTest, SetupBindsBothHandlersToTheShell) {
    ASSERT_TRUE(setup_tray(shell).has_value());
    const TrayDefinition& tray = shell.trays.front();
    ASSERT_TRUE(tray.on_event);
    ASSERT_TRUE(tray.on_menu_choice);

    tray.on_event({TrayEvent::Kind::click, MouseButton::left, ButtonState::up});
    EXPECT_EQ(window.calls, (Calls{"is_visible", "show", "set_focus"}));

    window.calls.clear();
    tray.on_menu_choice("always_on_top");
    EXPECT_EQ(window.calls, (Calls{"is_always_on_top", "set_always_on_top(true)"}));

    try {
        tray.on_menu_choice("quit");
        FAIL() << "quit did not end the process";
    } catch (const Exited& exited) {
        EXPECT_EQ(exited.status, 0);
    }
}

TEST_F(TrayTest, SetupFailsWithoutADefaultWindowIcon) {
    shell.icon.reset();
    auto result = setup_tray(shell);
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().empty());
    EXPECT_TRUE(shell.trays.empty());
}

TEST_F(TrayTest, SetupReturnsTheShellsErrorWhenTheIconCannotBeBuilt) {
    shell.tray_answer = fail("no tray for you");
    auto result = setup_tray(shell);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "no tray for you");
}

// --- handle_tray_click ---------------------------------------------------------

TEST_F(TrayTest, OnlyALeftReleaseOnTheIconTogglesTheWindow) {
    using K = TrayEvent::Kind;
    using B = MouseButton;
    using S = ButtonState;
    struct Case {
        TrayEvent event;
        bool toggles;
    };
    const Case cases[] = {
        {{K::click, B::left, S::up}, true},
        {{K::click, B::left, S::down}, false},
        {{K::click, B::right, S::up}, false},
        {{K::click, B::right, S::down}, false},
        {{K::click, B::middle, S::up}, false},
        {{K::double_click, B::left, S::up}, false},
        {{K::double_click, B::left, S::down}, false},
        {{K::enter, B::left, S::up}, false},
        {{K::move, B::left, S::up}, false},
        {{K::leave, B::left, S::up}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.event.kind) << " button "
                                        << int(c.event.button) << " state " << int(c.event.state));
        window.calls.clear();
        window.visible = true;
        handle_tray_click(shell, c.event);
        EXPECT_EQ(window.calls, (c.toggles ? Calls{"is_visible", "hide"} : Calls{}));
    }
}

// --- toggle_main_window ---------------------------------------------------------

TEST_F(TrayTest, ToggleHidesAVisibleWindowAndShowsAndFocusesAnyOther) {
    struct Case {
        const char* name;
        Result<bool> visible;
        std::set<std::string> failing;
        Calls expected;
    };
    const Case cases[] = {
        {"visible", true, {}, {"is_visible", "hide"}},
        {"visible, hide fails", true, {"hide"}, {"is_visible", "hide"}},
        {"hidden", false, {}, {"is_visible", "show", "set_focus"}},
        {"query fails: counts as hidden", fail("gone"), {}, {"is_visible", "show", "set_focus"}},
        {"show fails: focus all the same", false, {"show"}, {"is_visible", "show", "set_focus"}},
        {"show and focus fail", fail("gone"), {"show", "set_focus"},
         {"is_visible", "show", "set_focus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways in do the same thing.
        for (bool from_menu : {false, true}) {
            window.calls.clear();
            window.visible = c.visible;
            window.failing = c.failing;
            if (from_menu) {
                handle_menu_choice(shell, "show_hide");
            } else {
                handle_tray_click(shell, {TrayEvent::Kind::click, MouseButton::left,
                                          ButtonState::up});
            }
            EXPECT_EQ(window.calls, c.expected) << (from_menu ? "menu" : "click");
        }
    }
}

// --- handle_menu_choice -----------------------------------------------------------

TEST_F(TrayTest, AlwaysOnTopSwitchesToTheOppositeOfTheWindowsAnswer) {
    struct Case {
        const char* name;
        Result<bool> on_top;
        bool set_fails;
        std::string expected_set;
    };
    const Case cases[] = {
        {"on top", true, false, "set_always_on_top(false)"},
        {"not on top", false, false, "set_always_on_top(true)"},
        {"query fails: counts as not on top", fail("gone"), false, "set_always_on_top(true)"},
        {"set fails: ignored", false, true, "set_always_on_top(true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        window.on_top = c.on_top;
        window.visible = false;  // a hidden window is changed too
        window.failing = c.set_fails ? std::set<std::string>{c.expected_set} : std::set<std::string>{};
        handle_menu_choice(shell, "always_on_top");
        EXPECT_EQ(window.calls, (Calls{"is_always_on_top", c.expected_set}));
    }
}

TEST_F(TrayTest, QuitEndsTheProcessWithStatusZeroWhateverTheWindow) {
    for (bool with_window : {true, false}) {
        SCOPED_TRACE(with_window ? "with window" : "without window");
        if (!with_window) shell.windows.clear();
        window.calls.clear();
        try {
            handle_menu_choice(shell, "quit");
            FAIL() << "quit returned";
        } catch (const Exited& exited) {
            EXPECT_EQ(exited.status, 0);
        }
        EXPECT_TRUE(window.calls.empty());
    }
}

TEST_F(TrayTest, UnknownMenuIdsDoNothing) {
    for (std::string_view id : {"", "Quit", "QUIT", "quit ", "show-hide", "Show/Hide",
                                "always_on_top\n", "exit"}) {
        SCOPED_TRACE(std::string(id));
        window.calls.clear();
        shell.lookups.clear();
        EXPECT_NO_THROW(handle_menu_choice(shell, id));
        EXPECT_TRUE(window.calls.empty());
        EXPECT_TRUE(shell.lookups.empty());
    }
}

TEST_F(TrayTest, WithoutAWindowMainClicksAndChoicesDoNothing) {
    RecordingWindow other;
    shell.windows.clear();
    shell.windows.emplace("settings", &other);

    handle_tray_click(shell, {TrayEvent::Kind::click, MouseButton::left, ButtonState::up});
    handle_menu_choice(shell, "show_hide");
    handle_menu_choice(shell, "always_on_top");

    EXPECT_EQ(shell.lookups, (Calls{"main", "main", "main"}));
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(TrayTest, TheWindowIsLookedUpAfreshForEveryAction) {
    RecordingWindow replacement;
    handle_tray_click(shell, {TrayEvent::Kind::click, MouseButton::left, ButtonState::up});
    shell.windows["main"] = &replacement;
    handle_menu_choice(shell, "show_hide");

    EXPECT_EQ(window.calls, (Calls{"is_visible", "show", "set_focus"}));
    EXPECT_EQ(replacement.calls, (Calls{"is_visible", "show", "set_focus"}));
}

TEST_F(TrayTest, ChoosingTwiceRestoresTheFirstState) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "starting shown and on top" : "starting hidden and not on top");
        window.visible = first;
        window.on_top = first;
        for (std::string_view id : {"always_on_top", "show_hide"}) {
            handle_menu_choice(shell, id);
            handle_menu_choice(shell, id);
        }
        EXPECT_EQ(window.visible, first);
        EXPECT_EQ(window.on_top, first);
    }
}

}  // namespace
}  // namespace tz
