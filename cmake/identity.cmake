# Who the program is, in one place: core/identity.hpp is made from these, and the desktop
# entry, the metadata and the packages take the same names.
set(TZ_APP_product_name ${PROJECT_NAME})   # also the package name
set(TZ_APP_display_name "Tzolvan Clock")   # window title and tray tooltip
set(TZ_APP_version ${PROJECT_VERSION})
set(TZ_APP_identifier "com.tzolvan.clock") # names the per-user data folder: never change it

set(TZ_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated/include)
configure_file(${CMAKE_SOURCE_DIR}/host/src/core/identity.hpp.in
  ${TZ_GENERATED_INCLUDE}/core/identity.hpp @ONLY)
