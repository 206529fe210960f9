#include "gtk/system_time_zones.hpp"

#include <glib.h>

#include "gtk/gobject_ptr.hpp"

namespace tz::gtk {
namespace {

using TimeZonePtr = UniqueHandle<GTimeZone*, g_time_zone_unref>;

Result<std::string> file_text(const std::filesystem::path& path) {
    GCharPtr contents;
    gsize length = 0;
    GErrorPtr error;
    if (!g_file_get_contents(path.c_str(), contents.out(), &length, error.out())) {
        return fail(std::string("cannot read the system's time-zone database: ") + error->message);
    }
    return std::string(contents.get(), length);
}

}  // namespace

SystemTimeZones::SystemTimeZones(CitySource cities) : city_source_(std::move(cities)) {
    const char* folder = g_getenv("TZDIR");
    folder_ = folder && *folder ? folder : "/usr/share/zoneinfo";
}

Result<std::shared_ptr<const ZoneNames>> SystemTimeZones::names() {
    const auto source = folder_ / "tzdata.zi";
    std::error_code error;
    const auto written = std::filesystem::last_write_time(source, error);
    if (names_ && !error && written == names_written_) return names_;

    auto compiled = file_text(source);
    if (!compiled) return fail(compiled.error());
    // The country tables only add names; a database without them still has its zones.
    auto optional_text = [&](const char* name) {
        auto text = file_text(folder_ / name);
        return text ? *text : std::string();
    };
    auto names = read_zone_names(*compiled, optional_text("zone.tab"), optional_text("iso3166.tab"));
    if (!cities_) cities_ = city_source_ ? city_source_() : std::vector<City>();
    add_cities(names, *cities_);
    names_ = std::make_shared<const ZoneNames>(std::move(names));
    names_written_ = written;
    return names_;
}

Result<ZoneInterval> SystemTimeZones::interval_at(std::string_view zone, std::int64_t at) {
    // GLib reads the zone's file from the same folder each time: nothing stale is kept.
    const TimeZonePtr data(g_time_zone_new_identifier(std::string(zone).c_str()));
    if (!data) return fail("cannot read the time zone " + std::string(zone));
    auto interval_of = [&](std::int64_t t) {
        return static_cast<std::int64_t>(
            g_time_zone_find_interval(data.get(), G_TIME_TYPE_UNIVERSAL, t));
    };
    const auto interval = static_cast<gint>(interval_of(at));
    return ZoneInterval{
        .offset_seconds = g_time_zone_get_offset(data.get(), interval),
        .abbreviation = g_time_zone_get_abbreviation(data.get(), interval),
        .until = next_change_after(at, interval_of),
        .from = interval_start(at, interval_of),
    };
}

std::string SystemTimeZones::system_zone() {
    auto names = this->names();
    if (!names) return {};
    const char* tz = g_getenv("TZ");
    const std::string tz_variable = tz ? tz : "";
    std::error_code error;
    const auto link = std::filesystem::read_symlink("/etc/localtime", error);
    auto zone = system_zone_named(**names, tz ? &tz_variable : nullptr, error ? "" : link.native());
    if (zone.empty() || (*names)->knows(zone)) return zone;
    // Not a zone of the database: a rule such as "EST5EDT,M3.2.0,M11.1.0" if GLib reads one
    // (it never falls back to UTC for an identifier it cannot read).
    const TimeZonePtr rule(g_time_zone_new_identifier(zone.c_str()));
    return rule ? zone : std::string();
}

}  // namespace tz::gtk
