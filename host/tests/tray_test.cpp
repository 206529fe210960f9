/*
 * Drives the tray icon and its menu against a fake shell that owns one window named main. A test
 * puts the window in a known state, sends a click or a menu id, then reads the window's flags and
 * the recorded calls. Events arrive either straight through the handler functions or through the
 * callbacks that setup_tray stores in the tray definition. Tests that loop over cases call reset
 * before each one, because window state, recorded calls and induced failures would otherwise carry
 * over.
 */
#include "lib/tray.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fake_shell.hpp"

namespace tz {
namespace {

// The one event that toggles the window; the tests below share it wherever a click has to have an
// effect.
const TrayEvent left_release{TrayEvent::Kind::click, MouseButton::left, ButtonState::up};

// GoogleTest builds a new fixture for each TEST_F, so failures set in one test never reach
// another. Within one test they last until reset or make_succeed lifts them.
class TrayTest : public ::testing::Test {
protected:
    FakeShell shell;
    // Refers to a window held by the shell, so it must be declared after shell: members are
    // initialised in the order of declaration.
    FakeWindow& window = shell.add_window("main");

    void SetUp() override {
        // Distinct pixels, so a copy can be told from a blank icon.
        for (std::size_t i = 0; i < shell.icon_pixels.size(); ++i) {
            // The cast keeps the low eight bits: i = 37 gives 259, stored as 3. Since 7 and 256
            // share no factor, a value comes back only after 256 bytes.
            shell.icon_pixels[i] = static_cast<std::uint8_t>(i * 7);
        }
    }

    // Starts a case from a known window. It leaves the shell alone: shell.calls keeps its entries
    // and a failing find_window goes on failing.
    void reset(bool visible, bool on_top) {
        window.calls.clear();
        window.visible = visible;
        window.always_on_top = on_top;
        window.focused = false;
        window.minimized = false;
        // These are the window operations that cases below make fail. One added to a case must be
        // added here too, or its failure leaks into the next case.
        for (const char* op : {"is_visible", "is_always_on_top", "hide", "show", "set_focus",
                               "set_always_on_top"}) {
            window.make_succeed(op);
        }
    }
};

// --- setup_tray ----------------------------------------------------------------

TEST_F(TrayTest, SetupBuildsTheIconWithTheFixedMenuAndTooltip) {
    // ASSERT rather than EXPECT: the test has to stop here, since front() on an empty list is
    // undefined.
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
    // Only "Always on Top" is a toggle item; the others carry no check mark.
    EXPECT_FALSE(tray.menu[0].checked.has_value());
    EXPECT_TRUE(tray.menu[1].checked.has_value());
    EXPECT_FALSE(tray.menu[2].checked.has_value());

    EXPECT_EQ(tray.icon.width, 16);
    EXPECT_EQ(tray.icon.height, 16);
    // The sizes must agree first, because this form of std::equal reads as many bytes from the
    // second range as the first one has.
    ASSERT_EQ(tray.icon.rgba.size(), shell.icon_pixels.size());
    EXPECT_TRUE(std::equal(tray.icon.rgba.begin(), tray.icon.rgba.end(),
                           shell.icon_pixels.begin()));
    // Building the tray touches no window.
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(TrayTest, SetupBindsBothHandlersToTheShell) {
    ASSERT_TRUE(setup_tray(shell).has_value());
    const TrayDefinition& tray = shell.trays.front();
    ASSERT_TRUE(tray.on_event);
    ASSERT_TRUE(tray.on_menu_choice);

    // From a hidden, unfocused window the click has to turn both flags on, so a callback that does
    // nothing is noticed.
    reset(false, false);
    tray.on_event(left_release);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);

    tray.on_menu_choice("always_on_top");
    EXPECT_TRUE(window.always_on_top);

    try {
        // The fake shell reports the end of the process by throwing ShellExited, so FAIL is
        // reached only if the choice returns normally.
        tray.on_menu_choice("quit");
        FAIL() << "quit did not end the process";
    } catch (const ShellExited& exited) {
        EXPECT_EQ(exited.status, 0);
    }
}

TEST_F(TrayTest, TheCheckMarkFollowsTheWindowsAlwaysOnTopState) {
    shell.always_on_top_now = false;
    ASSERT_TRUE(setup_tray(shell).has_value());
    EXPECT_EQ(shell.checked_items.at("always_on_top"), false);  // the state at setup
    for (bool on_top : {true, false, true}) {
        // No menu item is chosen here: the mark has to follow the shell's announcement, whoever
        // caused the change. Starting from false, each of the three values differs from the one
        // before.
        shell.tell_always_on_top(on_top);  // from the page or from the tray
        EXPECT_EQ(shell.checked_items.at("always_on_top"), on_top);
    }
    EXPECT_EQ(shell.checked_items.size(), 1u);
}

TEST_F(TrayTest, SetupFailsWithoutADefaultWindowIcon) {
    shell.icon.reset();
    auto result = setup_tray(shell);
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().empty());
    EXPECT_TRUE(shell.trays.empty());
    // A missing icon has to be noticed before the shell is asked for a tray, not after a failed
    // attempt.
    EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "create_tray"), 0);
}

TEST_F(TrayTest, SetupReturnsTheShellsErrorWhenTheIconCannotBeBuilt) {
    shell.make_fail("create_tray", "no tray for you");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.event.kind) << " button "
                                        << int(c.event.button) << " state " << int(c.event.state));
        // The window starts visible, so a toggle shows up as visible turning false and an ignored
        // event leaves it true.
        reset(true, false);
        handle_tray_click(shell, c.event);
        EXPECT_EQ(window.visible, !c.toggles);
    }
}

// --- toggle_main_window ---------------------------------------------------------

TEST_F(TrayTest, ToggleHidesAVisibleWindowAndShowsAndFocusesAnyOther) {
    // What the window is afterwards: shown, focused. A failing operation changes nothing and
    // is not reported; the rest still happens.
    struct Case {
        const char* name;
        bool visible;
        std::vector<const char*> failing;
        bool visible_after;
        bool focused_after;
    };
    // Focus tells the paths apart when visibility can't. If is_visible fails on a visible window,
    // it is treated as hidden, shown again and focused: true, true. If hide fails, it also stays
    // visible, but nothing falls back to focusing it: true, false.
    const Case cases[] = {
        {"visible", true, {}, false, false},
        {"visible, hide fails", true, {"hide"}, true, false},
        {"hidden", false, {}, true, true},
        {"query fails: counts as hidden", true, {"is_visible"}, true, true},
        {"show fails: focus all the same", false, {"show"}, false, true},
        {"everything fails", true, {"is_visible", "show", "set_focus"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The icon and the menu item do the same thing.
        for (bool from_menu : {false, true}) {
            reset(c.visible, false);
            for (const char* op : c.failing) window.make_fail(op);
            if (from_menu) {
                handle_menu_choice(shell, "show_hide");
            } else {
                handle_tray_click(shell, left_release);
            }
            EXPECT_EQ(window.visible, c.visible_after) << (from_menu ? "menu" : "click");
            EXPECT_EQ(window.focused, c.focused_after) << (from_menu ? "menu" : "click");
        }
    }
}

TEST_F(TrayTest, OneClickOrShowHideRestoresAndFocusesAMinimizedWindow) {
    for (bool from_menu : {false, true}) {
        SCOPED_TRACE(from_menu ? "Show/Hide" : "left click");
        reset(true, false);
        // Has to follow reset, which clears the flag. The window still counts as visible while
        // minimized, so visibility alone would lead to hiding it.
        window.minimized = true;
        if (from_menu) handle_menu_choice(shell, "show_hide");
        else handle_tray_click(shell, left_release);
        EXPECT_TRUE(window.visible);
        EXPECT_FALSE(window.minimized);
        EXPECT_TRUE(window.focused);
        // Hiding and then showing the window would end in the same flags; only the recorded calls
        // rule that out.
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "hide"), 0);
        // restored, the next click hides it
        if (from_menu) handle_menu_choice(shell, "show_hide");
        else handle_tray_click(shell, left_release);
        EXPECT_FALSE(window.visible);
    }
}

// --- handle_menu_choice -----------------------------------------------------------

TEST_F(TrayTest, AlwaysOnTopSwitchesToTheOppositeOfTheWindowsAnswer) {
    struct Case {
        const char* name;
        bool on_top;
        const char* failing;
        bool on_top_after;
    };
    // In the failed query the window really is on top, but the lost answer counts as false, so
    // true is set again and the state stays true instead of flipping.
    const Case cases[] = {
        {"on top", true, nullptr, false},
        {"not on top", false, nullptr, true},
        {"query fails: counts as not on top", true, "is_always_on_top", true},
        {"set fails: ignored", false, "set_always_on_top", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(false, c.on_top);  // a hidden window is changed too
        if (c.failing) window.make_fail(c.failing);
        EXPECT_NO_THROW(handle_menu_choice(shell, "always_on_top"));
        EXPECT_EQ(window.always_on_top, c.on_top_after);
        EXPECT_FALSE(window.visible);
    }
}

TEST_F(TrayTest, ChoosingTwiceRestoresTheFirstState) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "starting shown and on top" : "starting hidden and not on top");
        reset(first, first);
        for (std::string_view id : {"always_on_top", "show_hide"}) {
            handle_menu_choice(shell, id);
            handle_menu_choice(shell, id);
        }
        EXPECT_EQ(window.visible, first);
        EXPECT_EQ(window.always_on_top, first);
    }
}

TEST_F(TrayTest, QuitEndsTheProcessWithStatusZeroWhateverTheWindow) {
    for (bool with_window : {true, false}) {
        SCOPED_TRACE(with_window ? "with window" : "without window");
        // Set on the shell, so the reset that follows doesn't lift it; quit must work even when no
        // window can be found.
        if (!with_window) shell.make_fail("find_window");
        reset(false, false);
        try {
            handle_menu_choice(shell, "quit");
            FAIL() << "quit returned";
        } catch (const ShellExited& exited) {
            EXPECT_EQ(exited.status, 0);
        }
        EXPECT_TRUE(window.calls.empty());
    }
}

TEST_F(TrayTest, UnknownMenuIdsDoNothing) {
    // Ids are matched exactly: another case, a trailing blank or newline, or the item's label in
    // place of its id is not a match.
    for (std::string_view id : {"", "Quit", "QUIT", "quit ", "show-hide", "Show/Hide",
                                "always_on_top\n", "exit"}) {
        SCOPED_TRACE(std::string(id));
        reset(true, true);
        // Emptied so that an entry found afterwards can only come from this choice; an unknown id
        // must not even reach the shell.
        shell.calls.clear();
        EXPECT_NO_THROW(handle_menu_choice(shell, id));
        EXPECT_TRUE(window.calls.empty());
        EXPECT_TRUE(shell.calls.empty());
    }
}

TEST_F(TrayTest, WithoutAWindowMainClicksAndChoicesDoNothing) {
    // A second shell is needed because the fixture's own one already has a window named main.
    FakeShell other_shell;
    FakeWindow& settings = other_shell.add_window("settings");

    handle_tray_click(other_shell, left_release);
    handle_menu_choice(other_shell, "show_hide");
    handle_menu_choice(other_shell, "always_on_top");

    // only the window named main is ever acted on
    EXPECT_TRUE(settings.calls.empty());
    EXPECT_TRUE(settings.visible);
    EXPECT_FALSE(settings.always_on_top);
}

TEST_F(TrayTest, TheWindowIsLookedUpAfreshForEveryAction) {
    reset(false, false);
    shell.make_fail("find_window");  // the window is gone for a while
    handle_tray_click(shell, left_release);
    handle_menu_choice(shell, "show_hide");
    EXPECT_TRUE(window.calls.empty());

    // The window is found again without a new setup, which would fail if the handlers remembered
    // the earlier missing result.
    shell.make_succeed("find_window");
    handle_menu_choice(shell, "show_hide");
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
}

}  // namespace
}  // namespace tz
