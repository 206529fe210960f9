# The Windows backend: Win32 + WebView2 (host/src/win32/), cross-built with mingw-w64.
set(TZ_WIN32_SYSTEM_LIBRARIES shell32 ole32 uuid advapi32 bcrypt comctl32 dwmapi)

# The backend's parts, one job a file; win32_platform.cpp offers them to the start-up flow.
file(GLOB TZ_WIN32_SOURCES CONFIGURE_DEPENDS host/src/win32/*.cpp)
list(REMOVE_ITEM TZ_WIN32_SOURCES ${TZ_PAGE_ORIGIN_SOURCE})  # in tz-page-origin
include(cmake/zone-names.cmake)
# The cities that find a zone, from the build machine's libgweather (host/tools).
set(TZ_CITY_TABLE_CPP ${CMAKE_BINARY_DIR}/generated/built_in_cities.cpp)
add_custom_command(
  OUTPUT ${TZ_CITY_TABLE_CPP}
  COMMAND ${CMAKE_BINARY_DIR}/native-tools/tz-city-table-gen ${TZ_CITY_TABLE_CPP}
  DEPENDS tz-bundle-gen
  COMMENT "Writing the city table from libgweather"
  VERBATIM)
add_library(tz-win32 STATIC ${TZ_WIN32_SOURCES} ${TZ_ZONE_NAMES_CPP} ${TZ_CITY_TABLE_CPP})
target_link_libraries(tz-win32 PUBLIC tz-core ${TZ_WIN32_SYSTEM_LIBRARIES})

# The program, tzolvan-clock.exe, is host/src/main.cpp over tz-win32 and tz-core.

# tz-win32-tests: the Windows backend's own parts against the real registry, folders and
# generator of a Wine prefix, and the checks every backend's facilities must pass.
if(TZ_TESTS)
  file(GLOB TZ_WIN32_TEST_SOURCES CONFIGURE_DEPENDS
    host/tests/win32/*.cpp host/tests/platform/*.cpp)
  add_executable(tz-win32-tests ${TZ_WIN32_TEST_SOURCES})
  target_link_libraries(tz-win32-tests PRIVATE tz-win32 GTest::gtest_main)
  target_include_directories(tz-win32-tests PRIVATE host/tests)
  set_target_properties(tz-win32-tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
include(cmake/windows-signing.cmake)
include(cmake/windows-resources.cmake)
include(cmake/windows-shell.cmake)
include(cmake/windows-package.cmake)
