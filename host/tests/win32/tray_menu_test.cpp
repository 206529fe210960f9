/*
 * Builds a tray menu from three definitions, changes check marks through check_menu_item and reads
 * them back from Windows, so that the menu and the definitions are seen to stay in step.
 */
#include "win32/tray.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tz::win32 {
namespace {

bool checked(HMENU menu, UINT command) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    // FALSE makes command an item's identifier, not its position. If the lookup fails, the zeroed
    // info reads as unchecked and the expectation reports it.
    EXPECT_TRUE(GetMenuItemInfoW(menu, command, FALSE, &info));
    return (info.fState & MFS_CHECKED) != 0;
}

TEST(TrayMenu, AToggleItemShowsItsStateAsMfsCheckedAndFollowsEveryChange) {
    std::vector<MenuItemDefinition> items{{.id = "show_hide", .label = "Show/Hide"},
                                          {.id = "always_on_top", .label = "Always on Top", .checked = true},
                                          {.id = "quit", .label = "Quit"}};
    auto made = make_tray_menu(items);
    ASSERT_TRUE(made) << made.error();
    HMENU menu = made->get();
    // Commands count from 1 in the order of the definitions, so always_on_top, at items[1], is
    // command 2.
    EXPECT_FALSE(checked(menu, 1));
    EXPECT_TRUE(checked(menu, 2));
    EXPECT_FALSE(checked(menu, 3));

    for (bool on_top : {false, true, false}) {
        ASSERT_TRUE(check_menu_item(menu, items, "always_on_top", on_top));
        EXPECT_EQ(checked(menu, 2), on_top);
        EXPECT_EQ(items[1].checked, on_top);
    }
    EXPECT_FALSE(checked(menu, 1));

    // Only a toggle item has a check mark to set, and only an item the menu has.
    EXPECT_FALSE(check_menu_item(menu, items, "show_hide", true));
    EXPECT_FALSE(check_menu_item(menu, items, "snooze", true));
    EXPECT_FALSE(checked(menu, 1));
}

}  // namespace
}  // namespace tz::win32
