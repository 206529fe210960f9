#pragma once
// The system's time-zone database, the files that `date` reads (/usr/share/zoneinfo, or the
// folder named by TZDIR as the C library and GLib take it): read anew whenever the system
// updates it, so the clock follows a tzdata update without a restart. The system's own zone
// is what the C library takes: TZ, else /etc/localtime.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/time_zones.hpp"

namespace tz::gtk {

class SystemTimeZones final : public TimeZoneDatabase {
  public:
    // Where the cities that find a zone come from; asked once, when the names are first read.
    using CitySource = std::function<std::vector<City>()>;

    explicit SystemTimeZones(CitySource cities = {});
    SystemTimeZones(std::filesystem::path folder, CitySource cities = {})
        : folder_(std::move(folder)), city_source_(std::move(cities)) {}

    Result<std::shared_ptr<const ZoneNames>> names() override;
    Result<ZoneInterval> interval_at(std::string_view zone, std::int64_t at) override;
    // TZ when set (a zone, or a rule GLib can read), else the zone /etc/localtime links to.
    std::string system_zone() override;

  private:
    std::filesystem::path folder_;
    CitySource city_source_;
    std::optional<std::vector<City>> cities_;
    std::shared_ptr<const ZoneNames> names_;
    std::filesystem::file_time_type names_written_{};
};

}  // namespace tz::gtk
