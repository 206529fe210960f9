# The Windows artefacts beside the program in out-win/: the per-user installer
# (packaging/windows/make-msi, wixl from msitools) and a portable zip of the program.
find_program(TZ_WIXL wixl REQUIRED)
find_program(TZ_MSIBUILD msibuild REQUIRED)

set(TZ_WIN32_MSI ${CMAKE_BINARY_DIR}/tzolvan-clock-${PROJECT_VERSION}-x64.msi)
add_custom_command(
  OUTPUT ${TZ_WIN32_MSI}
  COMMAND ${CMAKE_SOURCE_DIR}/packaging/windows/make-msi ${PROJECT_VERSION}
    $<TARGET_FILE:tzolvan-clock> ${TZ_WIN32_ICON_FILE} ${TZ_WIN32_MSI}
  # The program inside is signed already (cmake/windows-signing.cmake); now the installer.
  COMMAND ${TZ_SIGN} ${TZ_WIN32_MSI}
  # The icon is built before the program (tz-win32-icon) and changes only with it.
  DEPENDS tzolvan-clock
    ${CMAKE_SOURCE_DIR}/packaging/windows/make-msi ${CMAKE_SOURCE_DIR}/packaging/windows/tzolvan-clock.wxs
    ${CMAKE_SOURCE_DIR}/packaging/windows/sign
  COMMENT "Building the installer"
  VERBATIM)

# The zip holds one folder with the program: unpacked anywhere, it runs from there.
set(TZ_WIN32_ZIP ${CMAKE_BINARY_DIR}/tzolvan-clock-${PROJECT_VERSION}-x64.zip)
set(TZ_WIN32_ZIP_STAGE ${CMAKE_BINARY_DIR}/portable)
add_custom_command(
  OUTPUT ${TZ_WIN32_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TZ_WIN32_ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TZ_WIN32_ZIP_STAGE}/tzolvan-clock
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tzolvan-clock> ${TZ_WIN32_ZIP_STAGE}/tzolvan-clock/
  COMMAND ${CMAKE_COMMAND} -E chdir ${TZ_WIN32_ZIP_STAGE}
    ${CMAKE_COMMAND} -E tar cf ${TZ_WIN32_ZIP} --format=zip tzolvan-clock
  DEPENDS tzolvan-clock
  COMMENT "Packing the portable zip"
  VERBATIM)

add_custom_target(tzolvan-clock-packages ALL DEPENDS ${TZ_WIN32_MSI} ${TZ_WIN32_ZIP})
