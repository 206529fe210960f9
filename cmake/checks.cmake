# Compiler checks for every C++ target defined after this file is included (third-party C
# sources that a build compiles, such as Brotli's, keep their own flags).
option(TZ_WERROR "Treat compiler warnings as errors (every tree the test command builds)" OFF)
option(TZ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# GCC and clang both keep to standard C++ with -Wpedantic; the platform's own headers are
# system headers, which it leaves alone.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wall;-Wextra;-Wpedantic>")
if(TZ_WERROR)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Werror>")
endif()

if(TZ_SANITIZE)
  # Stop at the first finding, so a test cannot pass over undefined behaviour.
  set(TZ_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${TZ_SANITIZER_FLAGS})
  add_link_options(${TZ_SANITIZER_FLAGS})
endif()
