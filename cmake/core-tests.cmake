# tz-core-tests: GoogleTest over host/src/core and host/src/lib against a fake shell.
# Tests that drive build-machine tools (node for the page scripts, the bundle generator) or
# read the page build run on Linux only; everything else also runs in the Windows build.
file(GLOB TZ_CORE_TEST_SOURCES CONFIGURE_DEPENDS host/tests/*.cpp)
if(WIN32)
  list(REMOVE_ITEM TZ_CORE_TEST_SOURCES
    ${CMAKE_SOURCE_DIR}/host/tests/page_scripts_test.cpp
    ${CMAKE_SOURCE_DIR}/host/tests/page_bridge_test.cpp
    ${CMAKE_SOURCE_DIR}/host/tests/bundle_gen_test.cpp)
  # Wine maps the build machine's root to drive Z:.
  set(TZ_TEST_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")
  set(TZ_TEST_PAGE_OUT "Z:${TZ_PAGE_OUT}")
else()
  set(TZ_TEST_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
  set(TZ_TEST_PAGE_OUT "${TZ_PAGE_OUT}")
endif()

# The channel's conformance cases, compiled in: the Windows test runs under Wine, where the
# source tree is only reachable through a drive letter.
set(TZ_CHANNEL_CASES ${CMAKE_SOURCE_DIR}/e2e/channel_cases.json)
set(TZ_CHANNEL_CASES_CPP ${CMAKE_BINARY_DIR}/generated/channel_cases.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TZ_CHANNEL_CASES})
file(READ ${TZ_CHANNEL_CASES} TZ_CHANNEL_CASES_TEXT)
file(CONFIGURE OUTPUT ${TZ_CHANNEL_CASES_CPP} CONTENT
  "#include <string_view>\nnamespace tz::test {\nextern const std::string_view channel_cases_json;\nconst std::string_view channel_cases_json = R\"tzcases(@TZ_CHANNEL_CASES_TEXT@)tzcases\";\n}\n"
  @ONLY)
list(APPEND TZ_CORE_TEST_SOURCES ${TZ_CHANNEL_CASES_CPP})

if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
add_executable(tz-core-tests ${TZ_CORE_TEST_SOURCES})
# The encoder makes the asset tests' fixtures.
target_link_libraries(tz-core-tests PRIVATE tz-core tz-brotlienc GTest::gtest_main)
target_include_directories(tz-core-tests PRIVATE host/tests)
target_compile_definitions(tz-core-tests PRIVATE
  TZ_SOURCE_DIR="${TZ_TEST_SOURCE_DIR}" TZ_PAGE_OUT="${TZ_TEST_PAGE_OUT}")
set_target_properties(tz-core-tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The Windows build's tests run under Wine, from scripts/test-win.
if(NOT WIN32)
  include(GoogleTest)
  gtest_discover_tests(tz-core-tests)
endif()
