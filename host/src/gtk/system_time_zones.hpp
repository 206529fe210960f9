#pragma once
// The system's time-zone database, the files that `date` reads (/usr/share/zoneinfo, or the
// folder named by TZDIR as the C library and GLib take it): read anew whenever the system
// updates it, so the clock follows a tzdata update without a restart.
#include <filesystem>

#include "core/time_zones.hpp"

namespace tz::gtk {

class SystemTimeZones final : public TimeZoneDatabase {
  public:
    SystemTimeZones();
    explicit SystemTimeZones(std::filesystem::path folder) : folder_(std::move(folder)) {}

    Result<std::shared_ptr<const ZoneNames>> names() override;
    Result<ZoneInterval> interval_at(std::string_view zone, std::int64_t at) override;

  private:
    std::filesystem::path folder_;
    std::shared_ptr<const ZoneNames> names_;
    std::filesystem::file_time_type names_written_{};
};

}  // namespace tz::gtk
