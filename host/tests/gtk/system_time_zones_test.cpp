// The system's zone database as the host reads it, checked against the system's own tools:
// `date` for the offset and abbreviation, `zdump` for the next change.
#include "gtk/system_time_zones.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tz {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns its standard output without the trailing line
// breaks, so that results compare directly with plain strings. The text is empty when the command
// cannot be started; error output is not captured.
std::string output_of(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Seconds east of UTC from date's +hhmm.
int offset_from(const std::string& hhmm) {
    // The sign applies to hours and minutes alike: "+0545" gives 5 * 3600 + 45 * 60 = 20700, and
    // "-0330" gives -12600. The text must have all five characters, as std::stoi throws on an
    // empty part.
    const int sign = hhmm[0] == '-' ? -1 : 1;
    return sign * (std::stoi(hhmm.substr(1, 2)) * 3600 + std::stoi(hhmm.substr(3, 2)) * 60);
}

// The first change after `at` that zdump lists ("... UT = ..." lines come in pairs: the last
// second before a change, then the change), as Unix seconds; 0 when none in two years.
std::int64_t zdump_next_change(const std::string& zone, std::int64_t at) {
    const auto year = std::stoi(output_of("date -u -d @" + std::to_string(at) + " +%Y"));
    // The C locale keeps day and month names in the English form that date reads back below. The
    // sed expression drops the zone name and everything from the equals sign on, leaving only the
    // UT time.
    const auto listing =
        output_of("LC_ALL=C zdump -v -c " + std::to_string(year) + "," + std::to_string(year + 2) +
                  " " + zone + " | sed -n 's/^[^ ]* *\\(.* UT\\) = .*/\\1/p'");
    std::size_t line_start = 0;
    while (line_start < listing.size()) {
        auto end = listing.find('\n', line_start);
        if (end == std::string::npos) end = listing.size();
        const auto when = listing.substr(line_start, end - line_start);
        const auto seconds = std::stoll(output_of("date -u -d '" + when + "' +%s"));
        // Drops the first line of each pair: a change at 01:00:00 is preceded by a line for
        // 00:59:59, whose seconds do not divide by 60. Changes before or exactly at the given time
        // are passed over.
        if (seconds > at && (seconds % 60) == 0) return seconds;
        line_start = end + 1;
    }
    return 0;
}

TEST(SystemTimeZones, AgreeWithDateAndZdump) {
    gtk::SystemTimeZones database;
    // Read once, so that the database and the tools are asked about the same instant.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    for (const std::string zone :
         {"Europe/Berlin", "Asia/Almaty", "Pacific/Fiji", "America/Nuuk", "America/Chihuahua",
          "Asia/Kathmandu", "America/St_Johns", "Australia/Lord_Howe", "UTC", "Asia/Calcutta"}) {
        auto interval = database.interval_at(zone, now);
        ASSERT_TRUE(interval) << interval.error();
        const auto at = " -d @" + std::to_string(now);
        EXPECT_EQ(interval->offset_seconds,
                  offset_from(output_of("TZ=" + zone + " date" + at + " +%z")))
            << zone;
        EXPECT_EQ(interval->abbreviation, output_of("TZ=" + zone + " date" + at + " +%Z")) << zone;
        const auto change = zdump_next_change(zone, now);
        // A result of 0 means no change was listed, as for UTC, and the interval must then end
        // exactly at the horizon.
        EXPECT_EQ(interval->until, change ? change : now + interval_horizon_seconds) << zone;
        // the interval began at a change, or further back than the horizon
        const auto said_at = [&](std::int64_t t) {
            return output_of("TZ=" + zone + " date -d @" + std::to_string(t) + " '+%z %Z'");
        };
        EXPECT_EQ(said_at(interval->from), said_at(now)) << zone;
        // A start at the horizon is only where the search stopped, not a change, so the second
        // before it may look the same. A later start must be a real change.
        if (interval->from > now - interval_horizon_seconds) {
            EXPECT_NE(said_at(interval->from - 1), said_at(now)) << zone;
        }
    }
}

// The TZ variable as the C library reads it; put back as it was when the test ends.
class SystemZoneUnderTz : public ::testing::Test {
  protected:
    // The optional keeps an unset variable apart from an empty one, which TearDown has to restore
    // differently.
    void SetUp() override {
        if (const char* tz = g_getenv("TZ")) saved_ = tz;
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a value left behind would reach the
        // tests that run later.
        if (saved_) g_setenv("TZ", saved_->c_str(), TRUE);
        else g_unsetenv("TZ");
    }
    std::optional<std::string> saved_;
};

TEST_F(SystemZoneUnderTz, IsTodaysNameOfTheZoneOrARuleThatAgreesWithDate) {
    gtk::SystemTimeZones database;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Pairs of the TZ value and the expected answer: a former name becomes today's, a rule comes
    // back unchanged. In a rule the sign counts west of UTC, so "<+0330>-3:30" lies 12600 seconds
    // east.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Asia/Calcutta", "Asia/Kolkata"},
        {"America/Ciudad_Juarez", "America/Ciudad_Juarez"},
        {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0"},
        {"<+0330>-3:30", "<+0330>-3:30"},
    };
    for (const auto& [tz, zone] : cases) {
        g_setenv("TZ", tz.c_str(), TRUE);
        EXPECT_EQ(database.system_zone(), zone) << tz;
        // Asks with the answer of system_zone, so interval_at has to accept a rule as well as a
        // name.
        auto interval = database.interval_at(zone, now);
        ASSERT_TRUE(interval) << interval.error();
        // The quotes keep the shell from taking the angle brackets of a rule for redirections.
        EXPECT_EQ(interval->offset_seconds,
                  offset_from(output_of("TZ='" + tz + "' date -d @" + std::to_string(now) + " +%z")))
            << tz;
    }
    // a name that is neither a zone nor a rule says nothing
    g_setenv("TZ", "Mars/Olympus_Mons", TRUE);
    EXPECT_EQ(database.system_zone(), "");
    // without TZ, the zone /etc/localtime links to
    g_unsetenv("TZ");
    std::error_code error;
    const auto link = fs::read_symlink("/etc/localtime", error);
    // Where /etc/localtime is a plain file or missing, there is no link to compare with and the
    // check is left out.
    if (!error) {
        // Skips the 9 characters of "zoneinfo/", so ../usr/share/zoneinfo/Europe/Berlin gives
        // Europe/Berlin.
        const auto linked = link.string().substr(link.string().rfind("zoneinfo/") + 9);
        // The link may carry a former name, so the expected value goes through the same renaming.
        EXPECT_EQ(database.system_zone(), (*database.names())->todays_name(linked));
    }
}

TEST(SystemTimeZones, OfferTheSystemsNamesAndKnowTheFormerOnes) {
    gtk::SystemTimeZones database;
    auto names = database.names();
    ASSERT_TRUE(names) << names.error();
    const auto& zones = (*names)->zones;
    for (const auto* today : {"Asia/Kolkata", "Europe/Kyiv", "America/Nuuk", "Pacific/Kanton"}) {
        // The binary search also relies on the list being sorted.
        EXPECT_TRUE(std::binary_search(zones.begin(), zones.end(), today)) << today;
    }
    EXPECT_EQ((*names)->former_names.at("Asia/Calcutta"), "Asia/Kolkata");
    EXPECT_EQ((*names)->former_names.at("Europe/Kiev"), "Europe/Kyiv");
    EXPECT_EQ((*names)->countries.at("Asia/Kolkata"), "India");
    EXPECT_EQ((*names)->countries.at("Europe/Berlin"), "Germany");
    // every zone of the country table has its country
    std::ifstream table("/usr/share/zoneinfo/zone.tab");
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The zone is the third tab-separated field, so this skips past the second tab. The
        // comment after it is optional: without a third tab the next line keeps the rest.
        auto zone = line.substr(line.find('\t', line.find('\t') + 1) + 1);
        zone = zone.substr(0, zone.find('\t'));
        EXPECT_TRUE((*names)->countries.contains(zone)) << zone;
    }
}

TEST(SystemTimeZones, ReadTheNamesAgainAfterAnUpdateAndSayWhyWhenTheyAreGone) {
    std::string pattern = (fs::temp_directory_path() / "tz-zoneinfo-XXXXXX").string();
    // mkdtemp replaces the six X characters in the string itself, so the folder's path is taken
    // from it only afterwards.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path folder = pattern;
    auto write = [&](const std::string& text, fs::file_time_type when) {
        // The unnamed stream is closed at the end of this statement. The time must be set after
        // that, or the write would replace it.
        std::ofstream(folder / "tzdata.zi") << text;
        fs::last_write_time(folder / "tzdata.zi", when);
    };
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    write("Z Europe/Kyiv 2 - EET\n", before);
    gtk::SystemTimeZones database(folder);
    EXPECT_EQ((*database.names())->zones, std::vector<std::string>{"Europe/Kyiv"});

    // Both writes happen within moments, so the time is set a minute later by hand to make the
    // file count as changed. The new zone is added last but expected first, as the names come
    // sorted.
    write("Z Europe/Kyiv 2 - EET\nZ America/Ciudad_Juarez -7 - MST\n",
          before + std::chrono::minutes(1));
    EXPECT_EQ((*database.names())->zones,
              (std::vector<std::string>{"America/Ciudad_Juarez", "Europe/Kyiv"}));

    fs::remove_all(folder);
    // The names read earlier must not be handed out once the file is gone: the answer is an error
    // with its reason.
    auto gone = database.names();
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().starts_with("cannot read the system's time-zone database: "))
        << gone.error();
}

}  // namespace
}  // namespace tz
