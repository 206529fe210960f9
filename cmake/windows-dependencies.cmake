# Libraries of the Windows build. Debian has mingw-w64 builds of none of them:
# - nlohmann/json is header-only: the build machine's header (nlohmann-json3-dev) is copied
#   into the build tree, since adding /usr/include to a cross compiler's path would put the
#   build machine's C library headers before mingw-w64's.
# - GoogleTest is compiled from the sources Debian's googletest package installs.
# - Brotli is compiled from source (cmake/brotli-source.cmake).

# Static C, C++ and thread runtimes for every executable: no mingw-w64 DLLs need to sit
# beside them. Windows 10 is the oldest target; the Win32 headers speak UTF-16.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

find_path(TZ_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
  NO_DEFAULT_PATH REQUIRED)
file(COPY ${TZ_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/deps/include)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/deps/include)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

include(cmake/brotli-source.cmake)

if(TZ_TESTS)
  set(TZ_GOOGLETEST_SOURCE /usr/src/googletest/googletest)
  if(NOT EXISTS ${TZ_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "${TZ_GOOGLETEST_SOURCE} is missing: install Debian's googletest")
  endif()
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # Its own CMake files define GTest::gtest and GTest::gtest_main.
  add_subdirectory(${TZ_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/deps/googletest EXCLUDE_FROM_ALL)
endif()
