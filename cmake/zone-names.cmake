# The zone names of the build machine's time-zone database, compiled into the Windows program:
# Windows has no such files, and its web view lists retired names (Asia/Calcutta, Europe/Kiev).
# Only the zone and link lines of tzdata.zi are kept, and zone.tab and iso3166.tab as they stand.
set(TZ_ZONEINFO_DIR /usr/share/zoneinfo CACHE PATH "The time-zone database whose names the Windows program carries")
set(TZ_ZONE_NAMES_CPP ${CMAKE_BINARY_DIR}/generated/built_in_zone_names.cpp)
foreach(source tzdata.zi zone.tab iso3166.tab)
  if(NOT EXISTS ${TZ_ZONEINFO_DIR}/${source})
    message(FATAL_ERROR "${TZ_ZONEINFO_DIR}/${source} is missing: install the tzdata package")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TZ_ZONEINFO_DIR}/${source})
endforeach()
file(STRINGS ${TZ_ZONEINFO_DIR}/tzdata.zi TZ_ZONE_LINES REGEX "^[ZL] ")
list(JOIN TZ_ZONE_LINES "\n" TZ_ZONE_LINES)
file(READ ${TZ_ZONEINFO_DIR}/zone.tab TZ_COUNTRY_TABLE)
file(READ ${TZ_ZONEINFO_DIR}/iso3166.tab TZ_COUNTRY_NAMES)
file(CONFIGURE OUTPUT ${TZ_ZONE_NAMES_CPP} CONTENT [[
#include "win32/built_in_time_zones.hpp"
namespace tz::win32 {
const std::string_view built_in_compiled_zone_source = R"tzzones(@TZ_ZONE_LINES@
)tzzones";
const std::string_view built_in_country_table = R"tzzones(@TZ_COUNTRY_TABLE@)tzzones";
const std::string_view built_in_country_names = R"tzzones(@TZ_COUNTRY_NAMES@)tzzones";
}
]] @ONLY)
