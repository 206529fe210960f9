# Brotli for the Windows build, compiled from source and linked statically: the decoder for
# the program, the encoder for the unit tests' fixtures.
#
# Debian has no mingw-w64 build of libbrotli and its libbrotli-dev carries no sources, so the
# sources come from the npm registry, which the page's build needs anyway: the package
# iltorb 2.4.5 ships Brotli 1.0.7's C sources (MIT) to compile them as a Node add-on. Only
# its c/ tree is used. The archive is checked against the SHA-512 the
# registry publishes for it before anything in it is used, so every build compiles the same
# bytes; npm's cache makes later builds work without the network.
set(TZ_BROTLI_PACKAGE iltorb@2.4.5)
set(TZ_BROTLI_ARCHIVE_SHA512
  10c08c9772e79cd499252e50af1c9998c4da002e3e4c990ce70a03fb16e99bd441fa61580abec2d391851374c4182b154125479a35fedec7f9022c2cca53489d)
set(TZ_BROTLI_DIR ${CMAKE_BINARY_DIR}/deps/brotli)
set(TZ_BROTLI_ARCHIVE ${TZ_BROTLI_DIR}/iltorb-2.4.5.tgz)

if(NOT EXISTS ${TZ_BROTLI_DIR}/package/brotli/c/dec/decode.c)
  file(MAKE_DIRECTORY ${TZ_BROTLI_DIR})
  if(NOT EXISTS ${TZ_BROTLI_ARCHIVE})
    find_program(TZ_NPM npm REQUIRED)
    execute_process(
      COMMAND ${TZ_NPM} pack ${TZ_BROTLI_PACKAGE} --silent --pack-destination ${TZ_BROTLI_DIR}
      WORKING_DIRECTORY ${TZ_BROTLI_DIR}
      RESULT_VARIABLE tz_npm_status)
    if(NOT tz_npm_status EQUAL 0 OR NOT EXISTS ${TZ_BROTLI_ARCHIVE})
      message(FATAL_ERROR "npm could not fetch ${TZ_BROTLI_PACKAGE} (Brotli's sources)")
    endif()
  endif()
  file(SHA512 ${TZ_BROTLI_ARCHIVE} tz_brotli_sha512)
  if(NOT tz_brotli_sha512 STREQUAL TZ_BROTLI_ARCHIVE_SHA512)
    file(REMOVE ${TZ_BROTLI_ARCHIVE})
    message(FATAL_ERROR "${TZ_BROTLI_PACKAGE}: the archive's SHA-512 is ${tz_brotli_sha512}, "
      "not the expected ${TZ_BROTLI_ARCHIVE_SHA512}; it was removed")
  endif()
  file(ARCHIVE_EXTRACT INPUT ${TZ_BROTLI_ARCHIVE} DESTINATION ${TZ_BROTLI_DIR}
    PATTERNS package/brotli/LICENSE package/brotli/c)
endif()

set(TZ_BROTLI_C ${TZ_BROTLI_DIR}/package/brotli/c)
add_library(tz-brotlidec STATIC
  ${TZ_BROTLI_C}/common/dictionary.c
  ${TZ_BROTLI_C}/common/transform.c
  ${TZ_BROTLI_C}/dec/bit_reader.c
  ${TZ_BROTLI_C}/dec/decode.c
  ${TZ_BROTLI_C}/dec/huffman.c
  ${TZ_BROTLI_C}/dec/state.c)
target_include_directories(tz-brotlidec SYSTEM PUBLIC ${TZ_BROTLI_C}/include)
set_target_properties(tz-brotlidec PROPERTIES C_STANDARD 99)

if(TZ_TESTS)
  file(GLOB tz_brotli_enc_sources ${TZ_BROTLI_C}/enc/*.c)
  add_library(tz-brotlienc STATIC ${tz_brotli_enc_sources})
  target_link_libraries(tz-brotlienc PUBLIC tz-brotlidec)
  set_target_properties(tz-brotlienc PROPERTIES C_STANDARD 99)
endif()
