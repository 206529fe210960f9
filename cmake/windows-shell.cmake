# The Windows program and the tests of its web-view shell (included by cmake/windows.cmake).

# tzolvan-clock.exe: a windowed program (no console opens), everything linked in statically.
add_executable(tzolvan-clock WIN32 host/src/main.cpp)
tz_add_program_resources(tzolvan-clock)
# run_host (in tz-core) calls make_platform_shell (in tz-win32): the two archives refer to each
# other, so the linker scans them again until nothing is missing.
target_link_libraries(tzolvan-clock PRIVATE "$<LINK_GROUP:RESCAN,tz-win32,tz-core>"
  dwmapi shcore shlwapi gdi32 user32)
target_compile_options(tzolvan-clock PRIVATE -Wall -Wextra)
set_target_properties(tzolvan-clock PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(TZ_TESTS)
  # The table test of our WebView2 declarations, against its independently transcribed list
  # (scripts/test-win runs it under Wine).
  add_executable(webview2-abi-test host/tests/webview2_abi/webview2_abi_test.cpp)
  target_include_directories(webview2-abi-test PRIVATE host/src)
  target_compile_definitions(webview2-abi-test PRIVATE UNICODE _UNICODE NOMINMAX)
  target_compile_options(webview2-abi-test PRIVATE -Wall -Wextra)
  set_target_properties(webview2-abi-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # The stand-in web view runtime the end-to-end tests install in place of the real one.
  # C++20: GCC 12's C++23 type_info clashes with libstdc++'s when linking a static DLL.
  file(GLOB TZ_STANDIN_SOURCES CONFIGURE_DEPENDS host/tests/standin_runtime/*.cpp)
  add_library(tz-standin-runtime SHARED ${TZ_STANDIN_SOURCES} host/src/win32/wide_text.cpp)
  target_include_directories(tz-standin-runtime PRIVATE host/src)
  target_compile_definitions(tz-standin-runtime PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  target_link_libraries(tz-standin-runtime PRIVATE nlohmann_json::nlohmann_json ole32 uuid ws2_32 gdi32)
  target_compile_options(tz-standin-runtime PRIVATE -Wall -Wextra)
  set_target_properties(tz-standin-runtime PROPERTIES
    CXX_STANDARD 20 PREFIX "" OUTPUT_NAME EmbeddedBrowserWebView
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # Plays an Explorer restart to the running program, for the tray's end-to-end test.
  add_executable(taskbar-restart host/tests/win32_tools/taskbar_restart.cpp)
  target_compile_definitions(taskbar-restart PRIVATE UNICODE _UNICODE)
  target_compile_options(taskbar-restart PRIVATE -Wall -Wextra -municode)
  target_link_options(taskbar-restart PRIVATE -municode)
  target_link_libraries(taskbar-restart PRIVATE shell32 user32)
  set_target_properties(taskbar-restart PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
