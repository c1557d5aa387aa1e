# Cross-compiles the Windows x64 console program with Debian's mingw-w64 toolchain
# (package g++-mingw-w64-x86-64). The win32 thread model is enough: the program runs in one
# thread, and this variant needs no winpthread runtime beside the static runtime libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELTRANO_MINGW_PREFIX x86_64-w64-mingw32)
set(VELTRANO_MINGW_THREADS win32 CACHE STRING "Thread model of the mingw-w64 compiler (win32 or posix)")

find_program(CMAKE_C_COMPILER NAMES ${VELTRANO_MINGW_PREFIX}-gcc-${VELTRANO_MINGW_THREADS}
  ${VELTRANO_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VELTRANO_MINGW_PREFIX}-g++-${VELTRANO_MINGW_THREADS}
  ${VELTRANO_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELTRANO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELTRANO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
