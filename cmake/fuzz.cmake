# Fuzz targets: libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, built with
# clang (scripts/fuzz configures out-fuzz/ that way). The platform-free core they exercise is
# compiled with the same instrumentation.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TZ_FUZZ needs clang for libFuzzer: configure with CXX=clang++")
endif()

set(tz_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer -g)

# clang 14's concepts level keeps libstdc++ 12's <expected> switched off: a stand-in with the
# same meaning takes its place, for this build only.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <expected>
int main() { std::expected<int, int> e{1}; return *e - 1; }
]] TZ_HAS_STD_EXPECTED)

foreach(target tz-core tz-bundle tz-page-origin)
  target_compile_options(${target} PRIVATE ${tz_fuzz_sanitizers} -fsanitize=fuzzer-no-link)
  if(NOT TZ_HAS_STD_EXPECTED)
    target_include_directories(${target} BEFORE PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/host/fuzz/compat)
  endif()
endforeach()

file(GLOB tz_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/fuzz/*_fuzz.cpp)
set(TZ_FUZZ_TARGETS "")
foreach(source ${tz_fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REPLACE "_fuzz" "" name ${name})
  set(target tz-fuzz-${name})
  add_executable(${target} ${source})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/host/tests)
  target_link_libraries(${target} PRIVATE tz-core)
  target_compile_options(${target} PRIVATE ${tz_fuzz_sanitizers} -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE ${tz_fuzz_sanitizers} -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  list(APPEND TZ_FUZZ_TARGETS ${target})
endforeach()
add_custom_target(tz-fuzz DEPENDS ${TZ_FUZZ_TARGETS})
