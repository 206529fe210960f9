// Writes the city table the Windows program carries: the cities of the build machine's
// libgweather with their zones, one "name<TAB>zone" line each, as a C++ source.
//   tz-city-table-gen OUT.cpp
#include <cstdio>
#include <fstream>
#include <string>

#include "gtk/world_cities.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.cpp\n", argv[0]);
        return 2;
    }
    const auto cities = tz::gtk::world_cities();
    if (cities.empty()) {
        std::fprintf(stderr, "libgweather gave no cities: is libgweather-4-common installed?\n");
        return 1;
    }
    const std::string table = tz::city_table_text(cities);
    if (table.find(")tzcities\"") != std::string::npos) {
        std::fprintf(stderr, "a city's name ends the table's raw string\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "#include \"win32/built_in_time_zones.hpp\"\n"
           "namespace tz::win32 {\n"
           "const std::string_view built_in_city_table = R\"tzcities("
        << table << ")tzcities\";\n}\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu cities\n", cities.size());
    return 0;
}
