#pragma once
// The system's time-zone database as the page may consult it: which zones there are and
// under which names, and a zone's offset and abbreviation at an instant. The web engine
// carries its own copy of the zone data, which can be older than the system's; the page
// corrects it with these answers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace tz {

// A city and the zone its clocks keep, from a location database ("San Francisco",
// "America/Los_Angeles"): people search for cities, not zone ids.
struct City {
    std::string name;
    std::string zone;
    friend bool operator==(const City&, const City&) = default;
};

struct ZoneNames {
    std::vector<std::string> zones;  // the names the database uses today, sorted
    // A name the database keeps only as a link to another zone ("Asia/Calcutta" ->
    // "Asia/Kolkata"): former names, and old aliases such as "US/Eastern".
    std::map<std::string, std::string, std::less<>> former_names;
    // The country each zone of the country table is used in ("Asia/Kolkata" -> "India").
    std::map<std::string, std::string, std::less<>> countries;
    // Cities under today's zone names, each once, sorted by name then zone.
    std::vector<City> cities;

    // Whether `name` is a zone or a former name of one.
    bool knows(std::string_view name) const;
    // The zone under the name the database uses today ("Asia/Calcutta" -> "Asia/Kolkata");
    // empty for a name it does not know.
    std::string todays_name(std::string_view name) const;
};

// The names from the database's compiled source text (tzdata.zi: "Z name ..." zone lines and
// "L target name" link lines), its country table (zone.tab: the names each country uses, some
// of which are links) and its country names (iso3166.tab: code, name). Offered: every zone but
// "Factory", and every name of the country table. Former: every other link, resolved to the
// zone it ends at.
ZoneNames read_zone_names(std::string_view compiled_source, std::string_view country_table,
                          std::string_view country_names = {});

// Adds `cities` to `names`: each under its zone's name today; a city whose zone the
// database does not know is left out, and so is a second copy.
void add_cities(ZoneNames& names, std::vector<City> cities);

// The city table as the build carries it: one "name<TAB>zone" line a city. Lines of another
// form are skipped.
std::vector<City> read_city_table(std::string_view text);
std::string city_table_text(const std::vector<City>& cities);

// What a zone's clocks read during one stretch of time.
struct ZoneInterval {
    int offset_seconds = 0;    // east of UTC
    std::string abbreviation;  // as the database writes it: "CET", "+05"
    std::int64_t until = 0;    // Unix seconds: the first second at which this may change
    std::int64_t from = 0;     // Unix seconds: the first second of this interval, as far back
                               // as the database was searched
};

class TimeZoneDatabase {
  public:
    virtual ~TimeZoneDatabase() = default;
    virtual Result<std::shared_ptr<const ZoneNames>> names() = 0;
    // The interval of a zone that `names()` knows, or of `system_zone()`, holding the Unix
    // second `at`.
    virtual Result<ZoneInterval> interval_at(std::string_view zone, std::int64_t at) = 0;
    // The zone the system's clock runs in: a zone under today's name, or a rule of the
    // system's own ("EST5EDT,M3.2.0,M11.1.0") that `interval_at` reads; empty where the system
    // does not say and the web engine's guess stands.
    virtual std::string system_zone() = 0;
};

// The zone that the system's settings name: the TZ variable when it is set (":Europe/Berlin",
// a path into the database's folder, "" for UTC), else the target of the link
// /etc/localtime, under today's name. A value that names no zone comes back as it is: it
// may be a rule of its own, which only the caller can read.
std::string system_zone_named(const ZoneNames& names, const std::string* tz_variable,
                              std::string_view localtime_target);

// How far ahead an answer may hold when the zone shows no change: a zone without daylight
// saving is asked again about once a year.
inline constexpr std::int64_t interval_horizon_seconds = 366LL * 24 * 3600;

// The first second after `at` that `interval_of` puts in another interval, or
// `at + horizon` when there is none before that. `interval_of` numbers a zone's intervals
// in time order (it never decreases as time goes on).
std::int64_t next_change_after(std::int64_t at,
                               const std::function<std::int64_t(std::int64_t)>& interval_of,
                               std::int64_t horizon = interval_horizon_seconds);

// The first second of the interval that holds `at`, or `at - horizon` when it began earlier.
std::int64_t interval_start(std::int64_t at,
                            const std::function<std::int64_t(std::int64_t)>& interval_of,
                            std::int64_t horizon = interval_horizon_seconds);

}  // namespace tz
