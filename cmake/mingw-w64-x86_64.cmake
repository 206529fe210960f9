# Cross build for 64-bit Windows with Debian's mingw-w64. The -posix drivers: the win32
# thread model has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TZ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TZ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TZ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TZ_MINGW_TRIPLE}-windres)

# Find the target's libraries and headers in the mingw-w64 tree only, never the build
# machine's /usr/include; programs (node, npm) come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TZ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
