# The Windows program and the tests of its web-view shell (included by cmake/windows.cmake).

# tzolvan-clock.exe: a windowed program (no console opens), everything linked in statically.
add_executable(tzolvan-clock WIN32 host/src/main.cpp)
tz_add_program_resources(tzolvan-clock)
# main.cpp hands the backend (tz-win32) to the start-up flow (tz-core).
target_link_libraries(tzolvan-clock PRIVATE tz-win32 tz-core dwmapi shcore shlwapi gdi32 user32)
set_target_properties(tzolvan-clock PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
tz_sign_after_link(tzolvan-clock)

if(TZ_TESTS)
  # The table test of our WebView2 declarations, against its independently transcribed list
  # (scripts/test-win runs it under Wine).
  add_executable(webview2-abi-test host/tests/webview2_abi/webview2_abi_test.cpp)
  target_include_directories(webview2-abi-test PRIVATE host/src)
  target_compile_definitions(webview2-abi-test PRIVATE UNICODE _UNICODE NOMINMAX)
  set_target_properties(webview2-abi-test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # The stand-in web view runtime the end-to-end tests install in place of the real one.
  # C++20: GCC 12's C++23 type_info clashes with libstdc++'s when linking a static DLL.
  file(GLOB TZ_STANDIN_SOURCES CONFIGURE_DEPENDS host/tests/standin_runtime/*.cpp)
  add_library(tz-standin-runtime SHARED ${TZ_STANDIN_SOURCES} host/src/win32/wide_text.cpp)
  target_include_directories(tz-standin-runtime PRIVATE host/src)
  target_compile_definitions(tz-standin-runtime PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  target_link_libraries(tz-standin-runtime PRIVATE nlohmann_json::nlohmann_json ole32 uuid ws2_32 gdi32)
  set_target_properties(tz-standin-runtime PROPERTIES
    CXX_STANDARD 20 PREFIX "" OUTPUT_NAME EmbeddedBrowserWebView
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

  # The stand-in runtime's browser process, installed as the runtime folder's msedgewebview2.exe.
  add_executable(tz-standin-browser host/tests/standin_runtime/browser/standin_browser.cpp)
  target_compile_definitions(tz-standin-browser PRIVATE UNICODE _UNICODE)
  target_compile_options(tz-standin-browser PRIVATE -municode)
  target_link_options(tz-standin-browser PRIVATE -municode -mwindows)
  set_target_properties(tz-standin-browser PROPERTIES
    OUTPUT_NAME msedgewebview2 RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_dependencies(tz-standin-runtime tz-standin-browser)

  # The small Windows tools of the end-to-end tests, built beside the program: one wide-character
  # console program each, and the system libraries it calls.
  function(tz_add_test_tool name source)
    add_executable(${name} host/tests/win32_tools/${source})
    target_compile_definitions(${name} PRIVATE UNICODE _UNICODE)
    target_compile_options(${name} PRIVATE -municode)
    target_link_options(${name} PRIVATE -municode)
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  endfunction()
  # Plays an Explorer restart to the running program, for the tray's end-to-end test.
  tz_add_test_tool(taskbar-restart taskbar_restart.cpp shell32 user32)
  # Starts the program with a place for its first window, as a shell may.
  tz_add_test_tool(start-placed start_placed.cpp)
  # Ends the session for the running program, as log-off or Restart Manager does.
  tz_add_test_tool(end-session end_session.cpp user32)
  # Tells the running program that the clock was set or the system woke, as Windows does.
  tz_add_test_tool(clock-change clock_change.cpp user32)
  # Reads the texts of a dialog the program shows.
  tz_add_test_tool(window-texts window_texts.cpp user32)
endif()
