/*
 * Feeds UnsavedItems pairs of page and disk contents and checks which keys it reports, then checks
 * how the page's JSON text becomes such items. The first test replays each case's looks in order
 * on a fresh object, because the verdict rests on what the look before had seen. The second test
 * covers parsing alone and shares no state with the first.
 */
#include "gtk/storage_guard/unsaved_items.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tz::gtk {
namespace {

// One look: what the page holds, what the disk holds.
using Look = std::pair<StorageItems, StorageItems>;

TEST(UnsavedItems, OnlyWhatTheDiskDidNotTakeBetweenTwoLooksIsUnsaved) {
    struct Case {
        const char* name;
        std::vector<Look> looks;
        std::vector<std::string> not_taken;  // after the last look
        bool still_differing;
    };
    const Case cases[] = {
        {"page and disk agree", {{{{"s", "1"}}, {{"s", "1"}}}}, {}, false},
        {"a write on its way", {{{{"s", "2"}}, {{"s", "1"}}}}, {}, true},
        {"the disk kept the old value", {{{{"s", "2"}}, {{"s", "1"}}}, {{{"s", "2"}}, {{"s", "1"}}}},
         {"s"}, true},
        {"the disk took it", {{{{"s", "2"}}, {{"s", "1"}}}, {{{"s", "2"}}, {{"s", "2"}}}}, {}, false},
        {"a slider drag: the disk follows a step behind",
         {{{{"s", "2"}}, {{"s", "1"}}}, {{{"s", "3"}}, {{"s", "2"}}}}, {}, true},
        {"the page moved on while the disk stayed",
         {{{{"s", "2"}}, {{"s", "1"}}}, {{{"s", "3"}}, {{"s", "1"}}}}, {"s"}, true},
        {"a new item the disk never got", {{{{"n", "x"}}, {}}, {{{"n", "x"}}, {}}}, {"n"}, true},
        // the page may never have read it: storing nothing would delete the user's settings
        {"an item only the disk holds", {{{}, {{"r", "x"}}}, {{}, {{"r", "x"}}}}, {}, false},
        {"only the item that stayed behind",
         {{{{"a", "2"}, {"b", "2"}}, {{"a", "1"}, {"b", "1"}}},
          {{{"a", "2"}, {"b", "2"}}, {{"a", "1"}, {"b", "2"}}}},
         {"a"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnsavedItems unsaved;
        std::vector<std::string> not_taken;
        // Only the last look's answer is kept. A key is reported when it differs in both looks and
        // the disk's value stood still: page 2 then 3 over disk 1 and 1 gives "s", while disk 1
        // then 2 gives nothing, though any() stays true because 3 still differs from 2.
        for (const auto& [page, disk] : c.looks) not_taken = unsaved.compare(page, disk);
        EXPECT_EQ(not_taken, c.not_taken);
        EXPECT_EQ(unsaved.any(), c.still_differing);
    }
}

TEST(UnsavedItems, ThePagesAnswerIsReadAsItemsOrNotAtAll) {
    EXPECT_EQ(parse_storage_items(R"({"k":"{\"workTz\":\"Asia/Tokyo\"}","z":"Europe/Oslo"})"),
              (StorageItems{{"k", R"({"workTz":"Asia/Tokyo"})"}, {"z", "Europe/Oslo"}}));
    EXPECT_EQ(parse_storage_items("{}"), StorageItems{});
    // One value that is not a string rejects the whole answer, so nullopt stays distinct from the
    // empty set that "{}" gives.
    for (const char* answer : {"", "null", "[]", R"({"k":1})", R"({"k":null})", "{"}) {
        EXPECT_EQ(parse_storage_items(answer), std::nullopt) << answer;
    }
}

}  // namespace
}  // namespace tz::gtk
