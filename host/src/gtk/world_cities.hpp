#pragma once
// The cities of libgweather's world locations, with the zone each keeps: the location
// database GNOME's own clocks search. The build reads the same data into the Windows table.
#include <vector>

#include "core/time_zones.hpp"

namespace tz::gtk {

// Every city that names its zone, under its English name; empty where the database is missing.
std::vector<City> world_cities();

}  // namespace tz::gtk
