# Installing like a native Linux application: the program, its desktop entry, its icons in the
# hicolor theme, its AppStream metadata, its manual page and the package's copyright and
# changelog; CPack turns the same install tree into a .deb.
# Only the program users run is installed: the automation build, the tests and the bundle
# generator stay in the build tree.
include(GNUInstallDirs)

# What the desktop entry and the metadata say about the program besides its names, which are
# the program's own (cmake/identity.cmake), so the entry and the window cannot drift apart.
set(TZ_APP_summary "Two time zones at a glance in a small always-on-top desktop widget")
set(TZ_APP_comment "Show the local time and a working time zone side by side")
set(TZ_APP_homepage "https://github.com/pelko")
set(TZ_APP_developer "Pelko")
set(TZ_APP_developer_id "com.github.pelko")
set(TZ_RELEASE_DATE "2026-12-15")  # of release ${PROJECT_VERSION}; a new version needs a new date
# GTK takes WM_CLASS from g_set_prgname: the instance is the name, the class has it capitalised.
string(SUBSTRING "${TZ_APP_product_name}" 0 1 tz_first)
string(SUBSTRING "${TZ_APP_product_name}" 1 -1 tz_rest)
string(TOUPPER "${tz_first}" tz_first)
set(TZ_APP_wm_class "${tz_first}${tz_rest}")

# Who answers for the package: its Maintainer field, the changelog's signature and the
# copyright file's contact.
set(tz_maintainer "${TZ_APP_developer} <pelko@users.noreply.github.com>")
set(TZ_PACKAGE_MAINTAINER "${tz_maintainer}" CACHE STRING "Maintainer of the .deb, as \"Name <mail>\"")
if(TZ_PACKAGE_MAINTAINER STREQUAL TZ_APP_developer)
  # a tree configured when the default was a bare name
  set(TZ_PACKAGE_MAINTAINER "${tz_maintainer}" CACHE STRING "Maintainer of the .deb, as \"Name <mail>\"" FORCE)
elseif(NOT TZ_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "TZ_PACKAGE_MAINTAINER is \"${TZ_PACKAGE_MAINTAINER}\": Debian wants \"Name <mail>\"")
endif()

# The screenshot the metadata shows, made from the running program by scripts/screenshot
# and committed; the metadata names its published copy and its size.
set(TZ_SCREENSHOT_BASE_URL "https://raw.githubusercontent.com/pelko/tzolvan-clock/main" CACHE STRING
  "Where the repository's files are published, for the metadata's screenshot")
set(tz_screenshot packaging/screenshots/clock.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${tz_screenshot})
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${tz_screenshot} tz_png_size OFFSET 16 LIMIT 8 HEX)  # IHDR
string(SUBSTRING "${tz_png_size}" 0 8 tz_width)
string(SUBSTRING "${tz_png_size}" 8 8 tz_height)
math(EXPR TZ_SCREENSHOT_width "0x${tz_width}")
math(EXPR TZ_SCREENSHOT_height "0x${tz_height}")
set(TZ_SCREENSHOT_url "${TZ_SCREENSHOT_BASE_URL}/${tz_screenshot}")

set(tz_packaging_out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(tz_desktop_file ${tz_packaging_out}/${TZ_APP_identifier}.desktop)
set(tz_metainfo_file ${tz_packaging_out}/${TZ_APP_identifier}.metainfo.xml)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/desktop-entry.desktop.in ${tz_desktop_file} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/metainfo.xml.in ${tz_metainfo_file} @ONLY)

install(TARGETS tzolvan-clock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${tz_desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${tz_metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Every size the hicolor theme and software centres ask for, and the scalable drawing, all
# made by host/icons/make-icons.sh from one artwork.
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/host/icons/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${TZ_APP_product_name}.png)
endforeach()
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/host/icons/scalable.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${TZ_APP_product_name}.svg)

# The manual page and the package's documents: Debian wants the changelog and the page
# compressed at the highest level, with no name or time stamp inside.
function(tz_gzipped template name)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/${template} ${tz_packaging_out}/${name} @ONLY)
  add_custom_command(OUTPUT ${tz_packaging_out}/${name}.gz
    COMMAND gzip -9 --no-name --force --keep ${name}
    WORKING_DIRECTORY ${tz_packaging_out}
    DEPENDS ${tz_packaging_out}/${name}
    VERBATIM)
endfunction()
tz_gzipped(changelog.in changelog)
tz_gzipped(tzolvan-clock.1.in ${TZ_APP_product_name}.1)
add_custom_target(tz-package-documents ALL
  DEPENDS ${tz_packaging_out}/changelog.gz ${tz_packaging_out}/${TZ_APP_product_name}.1.gz)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright.in ${tz_packaging_out}/copyright @ONLY)
install(FILES ${tz_packaging_out}/copyright ${tz_packaging_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${tz_packaging_out}/${TZ_APP_product_name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# --- Debian package ----------------------------------------------------------------------
# Debian's desktop-file-utils, hicolor icon cache and AppStream refresh themselves through
# dpkg file triggers, so the package needs no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TZ_APP_product_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${TZ_APP_developer})
set(CPACK_PACKAGE_CONTACT ${TZ_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${TZ_APP_homepage})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${TZ_APP_summary})
# one line each, shorter than 80 columns, as Debian's description field wants them
set(CPACK_PACKAGE_DESCRIPTION [[
A frameless, semi-transparent window that stays above the others and shows
the time in two zones, LOCAL and WORKING. A settings panel chooses both zones,
the colours and the opacity, and whether the clock starts at login; a tray
icon shows and hides the window.]])
# The program ships stripped: CPack splits its debug symbols off into a package of their own,
# tzolvan-clock-dbgsym (a .ddeb, found by the program's build ID), as Debian's are, and
# strips what it split (stripping before would leave nothing to split).
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
