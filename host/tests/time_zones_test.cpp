#include "core/time_zones.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tz {
namespace {

// A piece of a compiled zone source and a country table as the database writes them.
constexpr std::string_view compiled_source =
    "# version 2025b\n"
    "R E 1981 ma - Mar lastSu 1u 1 S\n"
    "Z Europe/Kyiv 2:2:4 - LMT 1880\n"
    "2 E EE%sT\n"
    "Z Asia/Kolkata 5:53:28 - LMT 1854 Jun 28\n"
    "Z Europe/Rome 0:49:56 - LMT 1866 D 12\n"
    "Z America/Nuuk -3:26:56 - LMT 1916 Jul 28\n"
    "Z Factory 0 - -00\n"
    "Z Etc/UTC 0 - UTC\n"
    "L Europe/Kyiv Europe/Kiev\n"
    "L Asia/Kolkata Asia/Calcutta\n"
    "L Europe/Rome Europe/Vatican\n"
    "L America/Nuuk America/Godthab\n"
    "L Etc/UTC UTC\n"
    "L UTC Etc/Universal\n"
    "L Nowhere/Zone Broken/Link\n"
    "L Loop/A Loop/B\n"
    "L Loop/B Loop/A\n";
constexpr std::string_view country_table =
    "# tzdb timezone descriptions\n"
    "#\n"
    "UA\t+5026+03031\tEurope/Kyiv\tmost of Ukraine\n"
    "VA\t+415408+0122711\tEurope/Vatican\n"
    "IN\t+2232+08822\tAsia/Kolkata\n"
    "ZZ\t+0000+00000\tEurope/Rome\n";
constexpr std::string_view country_names =
    "#country-\n"
    "#code\tname of country, territory, area, or subdivision\n"
    "IN\tIndia\n"
    "UA\tUkraine\n"
    "VA\tVatican City\n";

TEST(ZoneNames, OfferTodaysNamesAndKeepFormerOnesAsPointersToThem) {
    auto names = read_zone_names(compiled_source, country_table, country_names);
    const std::vector<std::string> offered{"America/Nuuk", "Asia/Kolkata", "Etc/UTC",
                                           "Europe/Kyiv",  "Europe/Rome",  "Europe/Vatican"};
    EXPECT_EQ(names.zones, offered);
    const std::map<std::string, std::string, std::less<>> former{
        {"America/Godthab", "America/Nuuk"},
        {"Asia/Calcutta", "Asia/Kolkata"},
        {"Etc/Universal", "Etc/UTC"},
        {"Europe/Kiev", "Europe/Kyiv"},
        {"UTC", "Etc/UTC"}};
    EXPECT_EQ(names.former_names, former);
    // a country with a name of several words; a code with no name gives no country
    const std::map<std::string, std::string, std::less<>> countries{
        {"Asia/Kolkata", "India"}, {"Europe/Kyiv", "Ukraine"}, {"Europe/Vatican", "Vatican City"}};
    EXPECT_EQ(names.countries, countries);

    for (auto known : {"Europe/Kyiv", "Europe/Kiev", "Europe/Vatican", "UTC"}) {
        EXPECT_TRUE(names.knows(known)) << known;
    }
    for (auto unknown :
         {"Factory", "Broken/Link", "Loop/A", "", "Europe", "../zone.tab", "europe/kyiv"}) {
        EXPECT_FALSE(names.knows(unknown)) << unknown;
    }
}

TEST(ZoneNames, CarryCitiesUnderTodaysZoneNamesEachOnceInNameOrder) {
    auto names = read_zone_names(compiled_source, country_table, country_names);
    add_cities(names, {{"Kyiv", "Europe/Kiev"},  // under its former name
                       {"Mumbai", "Asia/Calcutta"},
                       {"Atlantis", "Nowhere/Zone"},  // a zone the database does not know
                       {"Kyiv", "Europe/Kyiv"},        // the same city twice
                       {"Delhi", "Asia/Kolkata"},
                       {"São Tomé", "Europe/Rome"}});
    EXPECT_EQ(names.cities, (std::vector<City>{{"Delhi", "Asia/Kolkata"},
                                               {"Kyiv", "Europe/Kyiv"},
                                               {"Mumbai", "Asia/Kolkata"},
                                               {"São Tomé", "Europe/Rome"}}));
}

TEST(CityTable, ReadsBackWhatItWritesAndSkipsLinesOfAnotherForm) {
    const std::vector<City> cities{{"San Francisco", "America/Los_Angeles"}, {"München", "Europe/Berlin"}};
    EXPECT_EQ(city_table_text(cities), "San Francisco\tAmerica/Los_Angeles\nMünchen\tEurope/Berlin\n");
    EXPECT_EQ(read_city_table(city_table_text(cities)), cities);
    // a name that would break its line is left out of the table
    EXPECT_EQ(city_table_text({{"Bad\tName", "UTC"}, {"Bad\nName", "UTC"}}), "");
    EXPECT_EQ(read_city_table("no tab\n\tUTC\nName\t\n\nOslo\tEurope/Oslo"),
              (std::vector<City>{{"Oslo", "Europe/Oslo"}}));
}

// A zone whose intervals start at the given Unix seconds, numbered in order.
auto zone_with_changes_at(std::vector<std::int64_t> changes) {
    return [changes = std::move(changes)](std::int64_t t) {
        return static_cast<std::int64_t>(std::upper_bound(changes.begin(), changes.end(), t) -
                                         changes.begin());
    };
}

TEST(ZoneIntervals, EndAtTheNextChangeToTheSecondOrAtTheHorizon) {
    // Europe/Berlin's changes of 2026 and 2027
    constexpr std::int64_t october_2026 = 1792890000, march_2027 = 1806195600;
    auto berlin = zone_with_changes_at({october_2026, march_2027});
    struct Case {
        std::int64_t at;
        std::int64_t until;
    };
    const std::vector<Case> cases{
        {1797422400, march_2027},      // mid-December: the spring change
        {march_2027 - 1, march_2027},  // one second before it
        {october_2026 - 3600, october_2026},
        {march_2027, march_2027 + interval_horizon_seconds},      // no change known after it
        {october_2026 - interval_horizon_seconds, october_2026},  // exactly at the horizon
    };
    for (const auto& c : cases) {
        EXPECT_EQ(next_change_after(c.at, berlin), c.until) << c.at;
    }

    // two changes a minute apart: the first one ends the interval
    EXPECT_EQ(next_change_after(0, zone_with_changes_at({5000, 5060})), 5000);
    // a change far back in time does not matter
    EXPECT_EQ(next_change_after(0, zone_with_changes_at({-5000})), interval_horizon_seconds);
    // negative instants (before 1970) work the same
    EXPECT_EQ(next_change_after(-100000, zone_with_changes_at({-7})), -7);
}

TEST(ZoneIntervals, StartAtTheLastChangeToTheSecondOrAtTheHorizon) {
    constexpr std::int64_t october_2026 = 1792890000, march_2027 = 1806195600;
    auto berlin = zone_with_changes_at({october_2026, march_2027});
    struct Case {
        std::int64_t at;
        std::int64_t from;
    };
    const std::vector<Case> cases{
        {1797422400, october_2026},
        {october_2026, october_2026},      // the change's own second
        {october_2026 - 1, october_2026 - 1 - interval_horizon_seconds},  // none known before
        {march_2027 + 7200, march_2027},
        {march_2027 + interval_horizon_seconds, march_2027},  // exactly at the horizon
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interval_start(c.at, berlin), c.from) << c.at;
    }
    EXPECT_EQ(interval_start(0, zone_with_changes_at({-5060, -5000})), -5000);
    EXPECT_EQ(interval_start(-100000, zone_with_changes_at({-100007})), -100007);
}

TEST(SystemZone, IsTheZoneTheSettingsNameUnderTodaysNameOrTheRuleAsGiven) {
    auto names = read_zone_names(compiled_source, country_table, country_names);
    const std::string* unset = nullptr;
    struct Case {
        std::optional<std::string> tz;
        std::string_view localtime;
        std::string zone;
    };
    const std::vector<Case> cases{
        {"Europe/Kyiv", "", "Europe/Kyiv"},
        {"Asia/Calcutta", "/usr/share/zoneinfo/Europe/Rome", "Asia/Kolkata"},  // TZ comes first
        {":America/Godthab", "", "America/Nuuk"},
        {"/usr/share/zoneinfo/posix/Europe/Kiev", "", "Europe/Kyiv"},
        {"", "", "Etc/UTC"},  // the C library's UTC
        {"EST5EDT,M3.2.0,M11.1.0", "", "EST5EDT,M3.2.0,M11.1.0"},
        {std::nullopt, "/usr/share/zoneinfo/Asia/Calcutta", "Asia/Kolkata"},
        {std::nullopt, "../usr/share/zoneinfo/right/Europe/Rome", "Europe/Rome"},
        {std::nullopt, "/etc/my-own-zone", ""},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(system_zone_named(names, c.tz ? &*c.tz : unset, c.localtime), c.zone)
            << c.tz.value_or("(unset)") << " " << c.localtime;
    }
}

}  // namespace
}  // namespace tz
