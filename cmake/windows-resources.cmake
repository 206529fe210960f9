# The program's resources (host/src/win32/tzolvan-clock.rc.in): the icon, packed at build
# time from the same PNG images the Linux build installs, the version block and the manifest.
find_program(TZ_ICOTOOL icotool REQUIRED)

set(TZ_ICON_SOURCES
  ${CMAKE_SOURCE_DIR}/host/icons/16x16.png
  ${CMAKE_SOURCE_DIR}/host/icons/32x32.png
  ${CMAKE_SOURCE_DIR}/host/icons/128x128.png
  ${CMAKE_SOURCE_DIR}/host/icons/256x256.png)
set(TZ_WIN32_ICON_FILE ${CMAKE_BINARY_DIR}/generated/tzolvan-clock.ico)
# 16, 32 and 128 px as 32-bit bitmaps with alpha and a mask; 256 px stays PNG (--raw).
add_custom_command(
  OUTPUT ${TZ_WIN32_ICON_FILE}
  COMMAND ${TZ_ICOTOOL} --create --output=${TZ_WIN32_ICON_FILE}
    ${CMAKE_SOURCE_DIR}/host/icons/16x16.png
    ${CMAKE_SOURCE_DIR}/host/icons/32x32.png
    ${CMAKE_SOURCE_DIR}/host/icons/128x128.png
    --raw=${CMAKE_SOURCE_DIR}/host/icons/256x256.png
  DEPENDS ${TZ_ICON_SOURCES}
  COMMENT "Packing the program's icon"
  VERBATIM)

set(TZ_WIN32_MANIFEST_FILE ${CMAKE_SOURCE_DIR}/host/src/win32/tzolvan-clock.manifest)
add_custom_target(tz-win32-icon DEPENDS ${TZ_WIN32_ICON_FILE})

set(TZ_WIN32_RC ${CMAKE_BINARY_DIR}/generated/tzolvan-clock.rc)
configure_file(host/src/win32/tzolvan-clock.rc.in ${TZ_WIN32_RC} @ONLY)
# windres reads the icon and the manifest itself: rebuild the resources when either changes.
set_source_files_properties(${TZ_WIN32_RC} PROPERTIES
  OBJECT_DEPENDS "${TZ_WIN32_ICON_FILE};${TZ_WIN32_MANIFEST_FILE}")

# The resources join the program in cmake/windows-shell.cmake.
function(tz_add_program_resources target)
  target_sources(${target} PRIVATE ${TZ_WIN32_RC})
  add_dependencies(${target} tz-win32-icon)
endfunction()

# tz-win32-tests reads the icon back from the built program.
if(TARGET tz-win32-tests)
  target_compile_definitions(tz-win32-tests PRIVATE
    TZ_PROGRAM_EXE=L"Z:${CMAKE_BINARY_DIR}/tzolvan-clock.exe")
  add_dependencies(tz-win32-tests tzolvan-clock)
endif()
