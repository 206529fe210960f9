// The zone names the Windows program carries: the build machine's database, today's names
// offered and the former ones known; offsets are left to the web view.
#include "win32/built_in_time_zones.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tz {
namespace {

TEST(BuiltInTimeZones, OfferTodaysNamesKnowTheFormerOnesAndLeaveOffsetsToTheWebView) {
    win32::BuiltInTimeZones database;
    auto names = database.names();
    ASSERT_TRUE(names) << names.error();
    const auto& zones = (*names)->zones;
    EXPECT_GT(zones.size(), 400u);
    EXPECT_TRUE(std::is_sorted(zones.begin(), zones.end()));
    for (const auto* today : {"Asia/Kolkata", "Europe/Kyiv", "America/Nuuk", "Europe/Berlin"}) {
        EXPECT_TRUE(std::binary_search(zones.begin(), zones.end(), today)) << today;
    }
    EXPECT_EQ((*names)->former_names.at("Asia/Calcutta"), "Asia/Kolkata");
    EXPECT_EQ((*names)->former_names.at("Europe/Kiev"), "Europe/Kyiv");
    EXPECT_EQ((*names)->countries.at("Asia/Tokyo"), "Japan");

    auto offset = database.interval_at("Asia/Almaty", 0);
    ASSERT_FALSE(offset);
    EXPECT_EQ(offset.error(),
              "no system time-zone database here: the web view's own zone data is current");
}

}  // namespace
}  // namespace tz
