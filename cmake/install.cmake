# Installing like a native Linux application: the program, its desktop entry, its icons in the
# hicolor theme and its AppStream metadata; CPack turns the same install tree into a .deb.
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

set(tz_packaging_out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(tz_desktop_file ${tz_packaging_out}/${TZ_APP_identifier}.desktop)
set(tz_metainfo_file ${tz_packaging_out}/${TZ_APP_identifier}.metainfo.xml)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/desktop-entry.desktop.in ${tz_desktop_file} @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/metainfo.xml.in ${tz_metainfo_file} @ONLY)

install(TARGETS tzolvan-clock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${tz_desktop_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${tz_metainfo_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16x16 32x32 128x128 256x256)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/host/icons/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
    RENAME ${TZ_APP_product_name}.png)
endforeach()

# --- Debian package ----------------------------------------------------------------------
# Debian's desktop-file-utils, hicolor icon cache and AppStream refresh themselves through
# dpkg file triggers, so the package needs no maintainer scripts.
set(TZ_PACKAGE_MAINTAINER "${TZ_APP_developer}" CACHE STRING
  "Maintainer field of the .deb, as \"Name <mail>\"")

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
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
