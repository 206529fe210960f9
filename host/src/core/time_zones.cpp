#include "core/time_zones.hpp"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace tz {
namespace {

// The whitespace-separated fields of one line.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string_view::npos) break;
        auto end = std::min(line.find_first_of(" \t\r", at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

template <class Each>
void for_each_line(std::string_view text, Each each) {
    while (!text.empty()) {
        auto end = text.find('\n');
        each(fields_of(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// "Factory" is a zone only in name: its local time is unknown ("-00").
constexpr std::string_view not_a_place = "Factory";

}  // namespace

bool ZoneNames::knows(std::string_view name) const {
    return former_names.contains(name) || std::binary_search(zones.begin(), zones.end(), name);
}

ZoneNames read_zone_names(std::string_view compiled_source, std::string_view country_table,
                          std::string_view country_names) {
    std::map<std::string_view, std::string_view> country_named;  // code -> name
    for_each_line(country_names, [&](const std::vector<std::string_view>& f) {
        if (f.size() < 2 || f[0].starts_with('#')) return;
        // the name is the rest of the line after the code's tab: it may hold blanks
        country_named.emplace(
            f[0], std::string_view(f[1].data(), f.back().data() + f.back().size() - f[1].data()));
    });
    std::map<std::string, std::string, std::less<>> countries;
    std::set<std::string, std::less<>> offered;
    std::map<std::string, std::string, std::less<>> links;  // name -> target
    for_each_line(compiled_source, [&](const std::vector<std::string_view>& f) {
        if (f.size() >= 2 && f[0] == "Z" && f[1] != not_a_place) offered.emplace(f[1]);
        if (f.size() >= 3 && f[0] == "L") links.emplace(std::string(f[2]), std::string(f[1]));
    });
    for_each_line(country_table, [&](const std::vector<std::string_view>& f) {
        // country code, coordinates, name[, comment]
        if (f.size() < 3 || f[0].starts_with('#')) return;
        offered.emplace(f[2]);
        if (auto country = country_named.find(f[0]); country != country_named.end()) {
            countries.emplace(std::string(f[2]), std::string(country->second));
        }
    });

    ZoneNames names{.zones = {offered.begin(), offered.end()},
                    .former_names = {},
                    .countries = std::move(countries),
                    .cities = {}};
    for (const auto& [name, target] : links) {
        if (offered.contains(name)) continue;
        // Follow a link to a link until a zone; a loop or a dangling link names nothing.
        std::string zone = target;
        for (std::size_t hops = 0; !offered.contains(zone) && hops <= links.size(); ++hops) {
            auto next = links.find(zone);
            if (next == links.end()) break;
            zone = next->second;
        }
        if (offered.contains(zone)) names.former_names.emplace(name, zone);
    }
    return names;
}

namespace {

// The nearest second from `at` in `direction` (+1 or -1) that `interval_of` puts in another
// interval, or `at + direction * horizon` when none is nearer; and whether one was found.
std::pair<std::int64_t, bool> nearest_change(
    std::int64_t at, int direction, const std::function<std::int64_t(std::int64_t)>& interval_of,
    std::int64_t horizon) {
    const auto here = interval_of(at);
    // Widen the step until it lands in another interval, then halve the gap: intervals only
    // follow each other in order, so "the same interval at both ends" means no change between.
    std::int64_t same = 0;
    std::int64_t step = 3600;
    std::int64_t other = 0;
    for (;;) {
        if (step >= horizon) {
            if (interval_of(at + direction * horizon) == here) return {at + direction * horizon, false};
            other = horizon;
            break;
        }
        if (interval_of(at + direction * step) != here) {
            other = step;
            break;
        }
        same = step;
        step *= 2;
    }
    while (other - same > 1) {
        auto middle = same + (other - same) / 2;
        (interval_of(at + direction * middle) == here ? same : other) = middle;
    }
    return {at + direction * other, true};
}

}  // namespace

std::int64_t next_change_after(std::int64_t at,
                               const std::function<std::int64_t(std::int64_t)>& interval_of,
                               std::int64_t horizon) {
    return nearest_change(at, +1, interval_of, horizon).first;
}

std::int64_t interval_start(std::int64_t at,
                            const std::function<std::int64_t(std::int64_t)>& interval_of,
                            std::int64_t horizon) {
    const auto [before, found] = nearest_change(at, -1, interval_of, horizon);
    // `before` is the last second of the interval before this one
    return found ? before + 1 : before;
}

void add_cities(ZoneNames& names, std::vector<City> cities) {
    for (auto& city : cities) {
        city.zone = names.todays_name(city.zone);
        if (!city.zone.empty()) names.cities.push_back(std::move(city));
    }
    std::ranges::sort(names.cities, [](const City& a, const City& b) {
        return std::tie(a.name, a.zone) < std::tie(b.name, b.zone);
    });
    names.cities.erase(std::unique(names.cities.begin(), names.cities.end()), names.cities.end());
}

std::vector<City> read_city_table(std::string_view text) {
    std::vector<City> cities;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) continue;
        cities.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    }
    return cities;
}

std::string city_table_text(const std::vector<City>& cities) {
    std::string text;
    for (const auto& city : cities) {
        // a tab or a line break in a name would break the line apart
        if (city.name.find_first_of("\t\n") != std::string::npos) continue;
        text += city.name + '\t' + city.zone + '\n';
    }
    return text;
}

std::string ZoneNames::todays_name(std::string_view name) const {
    if (std::binary_search(zones.begin(), zones.end(), name)) return std::string(name);
    auto former = former_names.find(name);
    return former == former_names.end() ? std::string() : former->second;
}

namespace {

// "/usr/share/zoneinfo/posix/Europe/Berlin" -> "Europe/Berlin": the zone a path into the
// database's folder names; any other text as it is.
std::string_view zone_of_path(std::string_view path) {
    constexpr std::string_view folder = "zoneinfo/";
    const auto at = path.rfind(folder);
    if (at == std::string_view::npos) return path;
    path.remove_prefix(at + folder.size());
    for (std::string_view variant : {"posix/", "right/"}) {
        if (path.starts_with(variant)) path.remove_prefix(variant.size());
    }
    return path;
}

}  // namespace

std::string system_zone_named(const ZoneNames& names, const std::string* tz_variable,
                              std::string_view localtime_target) {
    if (!tz_variable) return names.todays_name(zone_of_path(localtime_target));
    std::string_view value = *tz_variable;
    if (value.starts_with(':')) value.remove_prefix(1);
    // the C library reads an empty TZ as UTC
    if (value.empty()) value = "UTC";
    auto zone = names.todays_name(zone_of_path(value));
    return zone.empty() ? std::string(value) : zone;
}

}  // namespace tz
