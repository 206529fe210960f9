# Authenticode signatures for the program and the installer (packaging/windows/sign, which uses
# Debian's osslsigncode), when a certificate is given in the environment of the configure step
# (scripts/build-win configures on every build): TZ_SIGN_PKCS12, TZ_SIGN_PASSWORD_FILE,
# TZ_SIGN_TIMESTAMP_URL, as the README says. Without TZ_SIGN_PKCS12 nothing is signed.
set(TZ_SIGN_PKCS12 "$ENV{TZ_SIGN_PKCS12}")
set(TZ_SIGN_PASSWORD_FILE "$ENV{TZ_SIGN_PASSWORD_FILE}")
set(TZ_SIGN_TIMESTAMP_URL "$ENV{TZ_SIGN_TIMESTAMP_URL}")

set(TZ_SIGN ${CMAKE_COMMAND} -E env
  "TZ_SIGN_PKCS12=${TZ_SIGN_PKCS12}"
  "TZ_SIGN_PASSWORD_FILE=${TZ_SIGN_PASSWORD_FILE}"
  "TZ_SIGN_TIMESTAMP_URL=${TZ_SIGN_TIMESTAMP_URL}"
  ${CMAKE_SOURCE_DIR}/packaging/windows/sign)

# Rewritten only when the signing settings change; the program links again then, and is
# signed (or left unsigned) anew.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/signing-settings.txt
  CONTENT "${TZ_SIGN_PKCS12}\n${TZ_SIGN_PASSWORD_FILE}\n${TZ_SIGN_TIMESTAMP_URL}\n")

# Signs `target`'s file in place each time it is linked.
function(tz_sign_after_link target)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/generated/signing-settings.txt)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${TZ_SIGN} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
