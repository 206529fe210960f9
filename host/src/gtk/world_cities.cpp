#include "gtk/world_cities.hpp"

#define GWEATHER_I_KNOW_THIS_IS_UNSTABLE
#include <libgweather/gweather.h>

namespace tz::gtk {
namespace {

void collect(GWeatherLocation* parent, std::vector<City>& cities) {
    // next_child takes the reference of the child it is given and returns a new one
    GWeatherLocation* child = nullptr;
    while ((child = gweather_location_next_child(parent, child)) != nullptr) {
        if (gweather_location_get_level(child) == GWEATHER_LOCATION_CITY) {
            const char* name = gweather_location_get_english_name(child);
            const char* zone = gweather_location_get_timezone_str(child);
            if (name && *name && zone && *zone) cities.push_back({name, zone});
        }
        collect(child, cities);
    }
}

}  // namespace

std::vector<City> world_cities() {
    std::vector<City> cities;
    GWeatherLocation* world = gweather_location_get_world();
    if (world == nullptr) return cities;
    collect(world, cities);  // the world is libgweather's own, kept for the process
    return cities;
}

}  // namespace tz::gtk
