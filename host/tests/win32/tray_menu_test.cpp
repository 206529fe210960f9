#include "win32/tray.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tz::win32 {
namespace {

bool checked(HMENU menu, UINT command) {
    MENUITEMINFOW info{.cbSize = sizeof(info), .fMask = MIIM_STATE};
    EXPECT_TRUE(GetMenuItemInfoW(menu, command, FALSE, &info));
    return (info.fState & MFS_CHECKED) != 0;
}

TEST(TrayMenu, AToggleItemShowsItsStateAsMfsCheckedAndFollowsEveryChange) {
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 0xff);
    const TrayDefinition definition{
        .icon = {16, 16, pixels},
        .tooltip = "Tzolvan Clock",
        .menu = {{.id = "show_hide", .label = "Show/Hide"},
                 {.id = "always_on_top", .label = "Always on Top", .checked = true},
                 {.id = "quit", .label = "Quit"}},
    };
    auto tray = Tray::create(definition);
    ASSERT_TRUE(tray) << tray.error();
    HMENU menu = (*tray)->menu();
    EXPECT_FALSE(checked(menu, 1));
    EXPECT_TRUE(checked(menu, 2));
    EXPECT_FALSE(checked(menu, 3));

    for (bool on_top : {false, true, false}) {
        ASSERT_TRUE((*tray)->set_item_checked("always_on_top", on_top));
        EXPECT_EQ(checked(menu, 2), on_top);
    }
    EXPECT_FALSE(checked(menu, 1));

    // Only a toggle item has a check mark to set, and only an item the menu has.
    EXPECT_FALSE((*tray)->set_item_checked("show_hide", true));
    EXPECT_FALSE((*tray)->set_item_checked("snooze", true));
    EXPECT_FALSE(checked(menu, 1));
}

}  // namespace
}  // namespace tz::win32
