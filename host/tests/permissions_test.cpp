/*
 * Checks who may ask for which operation, first against the table the program ships and then
 * against a small table built in the test. The shipped table is compared with a hand-written list,
 * and that same list drives the checks for accepted and refused windows and pages. A refusal
 * carries a fixed error text, so the tests compare the text as well as the outcome. The last test
 * covers the pattern matching alone, the kind of matching that the window patterns in a grant rely
 * on.
 */
#include "core/permissions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace tz {
namespace {

// Written out by hand and not taken from permission_set(), so a grant added to or dropped from the
// table fails until this list is changed with it.
const std::set<std::string> granted_operations{
    "window.scale_factor",      "window.inner_position",    "window.outer_position",
    "window.inner_size",        "window.outer_size",        "window.is_fullscreen",
    "window.is_minimized",      "window.is_maximized",      "window.is_focused",
    "window.is_decorated",      "window.is_resizable",      "window.is_maximizable",
    "window.is_minimizable",    "window.is_closable",       "window.is_visible",
    "window.is_enabled",        "window.is_always_on_top",  "window.title",
    "window.theme",             "window.cursor_position",   "window.current_monitor",
    "window.primary_monitor",   "window.available_monitors",
    "window.toggle_maximize",   "window.minimize",          "window.hide",
    "window.show",              "window.start_dragging",    "window.set_always_on_top",
    "window.set_size",          "window.keep_place",        "window.hide_over_fullscreen",
    "app.name",                 "app.version",              "app.identifier",
    "app.shell_version",
    "autostart.is_enabled",     "autostart.enable",         "autostart.disable",
    "opener.open_url",
    "timezone.list",            "timezone.offsets",
    "events.listen",
    "storage.status",
};

TEST(PermissionSet, GrantsExactlyTheHostsOperationsToTheLocalMainWindow) {
    std::set<std::string> listed;
    // Collecting into a set ignores the order of the table, and an operation listed twice counts
    // once.
    for (const auto& entry : permission_set().entries) listed.emplace(entry.operation);
    EXPECT_EQ(listed, granted_operations);

    for (const auto& operation : granted_operations) {
        SCOPED_TRACE(operation);
        EXPECT_TRUE(check_permission(permission_set(), operation, "main", true));
    }
}

TEST(PermissionSet, RefusesEverythingElseWithTheAclText) {
    // These are asked for by the local main window, so only the operation's name can cause the
    // refusal. Several are near misses: a trailing space, a capital letter, half of a dotted name.
    // "window.*" shows that a star in a request is not expanded.
    const std::vector<std::string> refused{
        "window.close",  "window.set_position", "window.set_decorations", "window.destroy",
        "window.set_title", "window.*",    "window.hide ",           "Window.hide",
        "window",        "hide",            "opener.reveal_item_in_dir", "app.exit",
        "plugin:window|hide", "",
    };
    for (const auto& operation : refused) {
        SCOPED_TRACE(operation);
        auto result = check_permission(permission_set(), operation, "main", true);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "Command " + operation + " not allowed by ACL");
    }
}

TEST(PermissionSet, GrantsNothingToOtherWindowsOrPagesFromElsewhere) {
    struct Case {
        std::string_view window_label;
        bool local;
    };
    // The first case has the right label but a page from elsewhere; the others are local with a
    // label that is not exactly "main". The label "*" shows that a star counts only in the grant's
    // pattern, not in the label of the window that asks.
    const std::array cases{
        Case{"main", false}, Case{"settings", true}, Case{"main2", true},
        Case{"Main", true},  Case{"", true},         Case{"*", true},
    };
    for (const auto& operation : granted_operations) {
        for (const auto& c : cases) {
            SCOPED_TRACE(operation + " from " + std::string(c.window_label) +
                         (c.local ? " (local)" : " (remote)"));
            auto result = check_permission(permission_set(), operation, c.window_label, c.local);
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), "Command " + operation + " not allowed by ACL");
        }
    }
}

TEST(CheckPermission, MatchesWindowPatternsAndHonoursContextPerGrant) {
    constexpr std::array<std::string_view, 2> tool_windows{"tool-*", "inspector"};
    constexpr std::array<std::string_view, 1> any_window{"*"};
    // The two grants differ in both fields, so a check that took the context of the wrong entry
    // would show up in the cases below.
    const std::array entries{
        PermissionEntry{"tool.open", {.local_only = false, .window_patterns = tool_windows}},
        PermissionEntry{"app.name", {.local_only = true, .window_patterns = any_window}},
    };
    const PermissionSet set{.entries = entries};

    struct Case {
        std::string_view operation;
        std::string_view window_label;
        bool local;
        bool allowed;
    };
    // "tool-" passes because the star may stand for nothing, while "tool" lacks the dash.
    // "app.name" is open to any label, even an empty one, but its local_only refuses the remote
    // main window. "tool.close" has no entry, so a matching window does not help it.
    const std::array cases{
        Case{"tool.open", "tool-1", false, true},  Case{"tool.open", "tool-", true, true},
        Case{"tool.open", "inspector", false, true}, Case{"tool.open", "tool", true, false},
        Case{"tool.open", "main", true, false},    Case{"app.name", "anything", true, true},
        Case{"app.name", "", true, true},          Case{"app.name", "main", false, false},
        Case{"tool.close", "tool-1", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " from " + std::string(c.window_label));
        EXPECT_EQ(check_permission(set, c.operation, c.window_label, c.local).has_value(),
                  c.allowed);
    }
}

TEST(WildcardMatch, StarStandsForAnyRunAndEverythingElseForItself) {
    struct Case {
        std::string_view pattern;
        std::string_view text;
        bool matches;
    };
    // For "*ab" against "aab" the star must cover the first "a"; matching "ab" from the start
    // fails at the second letter. For "*abc*d" against "abcabd" the first star covers nothing and
    // the second covers "ab". A pattern has to cover the whole text, which is why "m*n" refuses
    // "mainx".
    const std::array cases{
        Case{"main", "main", true},
        Case{"main", "mai", false},
        Case{"main", "main2", false},
        Case{"main", "MAIN", false},
        Case{"", "", true},
        Case{"", "a", false},
        Case{"*", "", true},
        Case{"*", "any text at all", true},
        Case{"**", "", true},
        Case{"a*", "", false},
        Case{"a*", "a", true},
        Case{"*a", "bba", true},
        Case{"*a", "ab", false},
        Case{"m*n", "main", true},
        Case{"m*n", "mainx", false},
        Case{"*ab", "aab", true},          // the star has to take back what it gave up
        Case{"*abc*d", "abcabd", true},
        Case{"a*b*c", "abxbxc", true},
        Case{"a*b*c", "abxbx", false},
        Case{"https://*", "https://", true},
        Case{"https://*", "https:/", false},
        Case{"?", "a", false},             // only `*` is special
        Case{"a?", "a?", true},
        Case{"[ab]", "a", false},
        Case{"[ab]", "[ab]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.pattern << "' against '" << c.text << "'");
        EXPECT_EQ(wildcard_match(c.pattern, c.text), c.matches);
    }
}

}  // namespace
}  // namespace tz
