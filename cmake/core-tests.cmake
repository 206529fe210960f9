# tz-core-tests: GoogleTest over host/src/core and host/src/lib against a fake shell.
# Tests that drive build-machine tools (node for the page scripts, the bundle generator) or
# read the page build run on Linux only; everything else also runs in the Windows build.
file(GLOB TZ_CORE_TEST_SOURCES CONFIGURE_DEPENDS host/tests/*.cpp)
if(WIN32)
  list(REMOVE_ITEM TZ_CORE_TEST_SOURCES
    ${CMAKE_SOURCE_DIR}/host/tests/page_scripts_test.cpp
    ${CMAKE_SOURCE_DIR}/host/tests/bundle_gen_test.cpp)
  # Wine maps the build machine's root to drive Z:.
  set(TZ_TEST_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")
  set(TZ_TEST_PAGE_OUT "Z:${TZ_PAGE_OUT}")
else()
  set(TZ_TEST_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
  set(TZ_TEST_PAGE_OUT "${TZ_PAGE_OUT}")
endif()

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
