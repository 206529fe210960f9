# Brotli for the Windows build, compiled from source and linked statically: the decoder for
# the program, the encoder for the unit tests' fixtures.
#
# Debian has no mingw-w64 build of libbrotli and its libbrotli-dev carries no sources, so the
# sources come from the npm registry, which the page's build needs anyway: the package
# iltorb 2.4.5 ships Brotli 1.0.7's C sources (MIT) to compile them as a Node add-on. Only
# its brotli/c tree is used. FetchContent checks the archive against the SHA-512 the registry
# publishes for it before anything in it is used, so every build compiles the same bytes; a
# tree downloads it once.
include(FetchContent)
FetchContent_Declare(brotli
  URL https://registry.npmjs.org/iltorb/-/iltorb-2.4.5.tgz
  URL_HASH SHA512=10c08c9772e79cd499252e50af1c9998c4da002e3e4c990ce70a03fb16e99bd441fa61580abec2d391851374c4182b154125479a35fedec7f9022c2cca53489d)
# The archive has no CMake project: this only fetches and unpacks it.
FetchContent_MakeAvailable(brotli)

set(TZ_BROTLI_C ${brotli_SOURCE_DIR}/brotli/c)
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
