/*
 * Drives FullscreenRule without a real window: its three callbacks read and change a plain flag,
 * and the rule's own hides and shows are logged in order. Tests feed it the setting, the covered
 * state and the user's changes, then compare the flag and the log. The user's changes are not
 * logged, so the log holds the rule's actions alone.
 */
#include "core/fullscreen_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz {
namespace {

// The widget as the rule sees it, recording what the rule does to it.
struct Widget {
    bool shown = true;
    std::vector<std::string> done;

    // The callbacks capture `this`, so a Widget must stay where it was built; a copy's rule would
    // still act on the original.
    FullscreenRule rule{{.shown = [this] { return shown; },
                         .hide = [this] { shown = false; done.push_back("hide"); },
                         .show = [this] { shown = true; done.push_back("show"); }}};

    // What the tray's Show/Hide does: the window's own change, then the rule hears of it.
    void user_shows() {
        // The flag changes before the rule is told, so a rule that asks `shown` sees the new
        // state.
        shown = true;
        rule.user_showed_or_hid();
    }
    void user_hides() {
        shown = false;
        rule.user_showed_or_hid();
    }
};

using Steps = std::vector<std::string>;

TEST(FullscreenRule, StepsAsideWhileAFullScreenWindowIsInFront) {
    Widget widget;
    widget.rule.set_on(true);
    widget.rule.covered_changed(true);
    widget.rule.covered_changed(true);  // a repeat changes nothing
    EXPECT_FALSE(widget.shown);
    widget.rule.covered_changed(false);
    EXPECT_TRUE(widget.shown);
    EXPECT_EQ(widget.done, (Steps{"hide", "show"}));
}

TEST(FullscreenRule, DoesNothingWhileOff) {
    Widget widget;
    widget.rule.covered_changed(true);
    widget.rule.covered_changed(false);
    // The log is checked because the flag would be true even after a hide followed by a show.
    EXPECT_TRUE(widget.done.empty());
}

TEST(FullscreenRule, TurnedOnOrOffWhileCoveredActsAtOnce) {
    Widget widget;
    widget.rule.set_on(true);
    widget.rule.covered_changed(true);
    widget.rule.set_on(false);
    EXPECT_TRUE(widget.shown) << "turning the rule off gives back what it hid";
    widget.rule.set_on(true);
    EXPECT_TRUE(widget.shown) << "nothing is known to cover it until the watch says so again";
    // Not a repeat, although the last report was also true: turning the rule off made it forget
    // that report.
    widget.rule.covered_changed(true);
    EXPECT_FALSE(widget.shown);
    widget.rule.set_on(true);  // the page repeats its setting at every load
    EXPECT_EQ(widget.done, (Steps{"hide", "show", "hide"}));
}

TEST(FullscreenRule, TheUsersShowWinsUntilTheFullScreenStateChanges) {
    Widget widget;
    widget.rule.set_on(true);
    widget.rule.covered_changed(true);
    widget.user_shows();
    // Repeating the setting while still covered must not undo the user's show.
    widget.rule.set_on(true);
    EXPECT_TRUE(widget.shown);
    widget.rule.covered_changed(false);
    EXPECT_EQ(widget.done, (Steps{"hide"})) << "nothing to bring back";
    widget.rule.covered_changed(true);
    EXPECT_FALSE(widget.shown) << "a new full screen steps aside again";
}

TEST(FullscreenRule, AWidgetTheUserHidIsNotBroughtBack) {
    // Hidden before, the rule finds nothing to hide; hidden during, the user's hide cancels the
    // show it would owe.
    for (bool hid_before : {true, false}) {
        SCOPED_TRACE(hid_before ? "hidden before the full screen" : "hidden during it");
        Widget widget;
        widget.rule.set_on(true);
        if (hid_before) widget.user_hides();
        widget.rule.covered_changed(true);
        if (!hid_before) widget.user_hides();
        widget.rule.covered_changed(false);
        // Turning the rule off is the other moment it gives back what it hid, so both are tried
        // before the check.
        widget.rule.set_on(false);
        EXPECT_FALSE(widget.shown);
    }
}

}  // namespace
}  // namespace tz
