#pragma once
// The zone names this program carries from the build machine's time-zone database. Windows
// keeps no such files; the web view's own zone data is current there, so offsets come from
// the engine and only the names (today's, and the former ones for search) come from here.
#include <string_view>

#include "core/time_zones.hpp"

namespace tz::win32 {

extern const std::string_view built_in_compiled_zone_source;  // tzdata.zi's zone and link lines
extern const std::string_view built_in_country_table;         // zone.tab
extern const std::string_view built_in_country_names;         // iso3166.tab
extern const std::string_view built_in_city_table;            // libgweather's cities (core/time_zones.hpp)

class BuiltInTimeZones final : public TimeZoneDatabase {
  public:
    Result<std::shared_ptr<const ZoneNames>> names() override;
    Result<ZoneInterval> interval_at(std::string_view zone, std::int64_t at) override;
    // The web view maps the system's zone to its zone id itself; the page takes that.
    std::string system_zone() override { return {}; }
};

}  // namespace tz::win32
