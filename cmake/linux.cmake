# The Linux backend: GTK 3 + WebKitGTK (host/src/gtk/), its tests, and the install rules.
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(DBUSMENU REQUIRED IMPORTED_TARGET dbusmenu-glib-0.4)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(GWEATHER REQUIRED IMPORTED_TARGET gweather4)

# Debug information in every build: the package strips the program and ships its symbols
# apart (cmake/install.cmake).
string(APPEND CMAKE_CXX_FLAGS " -g")

file(GLOB TZ_GTK_SOURCES CONFIGURE_DEPENDS host/src/gtk/*.cpp host/src/gtk/storage_guard/*.cpp)
# The platform (gtk_platform.cpp) is the only file the automation build compiles differently: the rest is compiled
# once for both programs.
set(TZ_GTK_PLATFORM_SOURCE ${CMAKE_SOURCE_DIR}/host/src/gtk/gtk_platform.cpp)
list(REMOVE_ITEM TZ_GTK_SOURCES ${TZ_GTK_PLATFORM_SOURCE})
list(REMOVE_ITEM TZ_GTK_SOURCES ${TZ_PAGE_ORIGIN_SOURCE})  # in tz-page-origin
set(TZ_GTK_PACKAGES PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::DBUSMENU PkgConfig::X11 PkgConfig::SQLITE
  PkgConfig::GWEATHER)
add_library(tz-gtk OBJECT ${TZ_GTK_SOURCES})
target_link_libraries(tz-gtk PUBLIC tz-core ${TZ_GTK_PACKAGES})

function(tz_add_program name)
  add_executable(${name} host/src/main.cpp ${TZ_GTK_PLATFORM_SOURCE})
  target_link_libraries(${name} PRIVATE tz-gtk tz-core ${TZ_GTK_PACKAGES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

tz_add_program(tzolvan-clock)
if(TZ_AUTOMATION)
  # Test build only: with --automation it lets WebKitWebDriver drive its web view.
  tz_add_program(tzolvan-clock-automation)
  target_compile_definitions(tzolvan-clock-automation PRIVATE TZ_AUTOMATION=1)
endif()

# tz-gtk-tests: the Linux backend's own parts (the XDG autostart entry, the random source,
# the last good copy of the page's storage and the reserve of room beside it, the timer that
# tells of a set clock, the system's
# zone database),
# the icon files checked against the PNGs (decoded with gdk-pixbuf),
# and the checks every backend's facilities must pass (host/tests/platform/).
if(TZ_TESTS)
  file(GLOB TZ_GTK_TEST_SOURCES CONFIGURE_DEPENDS
    host/tests/gtk/*.cpp host/tests/platform/*.cpp)
  add_executable(tz-gtk-tests ${TZ_GTK_TEST_SOURCES}
    host/src/gtk/xdg_autostart.cpp host/src/gtk/exec_argument.cpp host/src/gtk/system_random.cpp
    host/src/gtk/storage_guard/storage_backup.cpp host/src/gtk/storage_guard/storage_database.cpp
    host/src/gtk/storage_guard/disk_reserve.cpp host/src/gtk/storage_guard/lost_change_note.cpp
    host/src/gtk/storage_guard/unsaved_items.cpp
    host/src/gtk/system_time_zones.cpp host/src/gtk/clock_set_timer.cpp host/src/gtk/private_files.cpp)
  target_link_libraries(tz-gtk-tests PRIVATE tz-core GTest::gtest_main PkgConfig::GTK PkgConfig::SQLITE)
  target_include_directories(tz-gtk-tests PRIVATE host/tests)
  target_compile_definitions(tz-gtk-tests PRIVATE TZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(tz-gtk-tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  gtest_discover_tests(tz-gtk-tests)

  # A window of the end-to-end tests' own, to make full screen in front of the widget.
  add_executable(plain-window host/tests/gtk_tools/plain_window.cpp)
  target_link_libraries(plain-window PRIVATE PkgConfig::X11)
  set_target_properties(plain-window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()

include(cmake/install.cmake)
