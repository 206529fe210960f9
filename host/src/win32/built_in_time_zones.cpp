#include "win32/built_in_time_zones.hpp"

namespace tz::win32 {

Result<std::shared_ptr<const ZoneNames>> BuiltInTimeZones::names() {
    static const auto names = [] {
        auto read = read_zone_names(built_in_compiled_zone_source, built_in_country_table, built_in_country_names);
        add_cities(read, read_city_table(built_in_city_table));
        return std::make_shared<const ZoneNames>(std::move(read));
    }();
    return names;
}

Result<ZoneInterval> BuiltInTimeZones::interval_at(std::string_view, std::int64_t) {
    // A copy taken at build time would fall behind the web view's own, which is kept current.
    return fail("no system time-zone database here: the web view's own zone data is current");
}

}  // namespace tz::win32
