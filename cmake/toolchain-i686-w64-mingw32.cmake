# toolchain-i686-w64-mingw32.cmake -- cross build of the 32-bit Windows DLL with Debian's mingw-w64.
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
# Test programs run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(SPRINTFILTER_MINGW_PREFIX i686-w64-mingw32)
# The posix thread model: the win32 one of GCC 12 has no std::mutex, which the tracing host uses.
# Everything is linked statically, so its winpthread adds no DLL.
set(CMAKE_C_COMPILER ${SPRINTFILTER_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SPRINTFILTER_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SPRINTFILTER_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SPRINTFILTER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(SPRINTFILTER_WINE wine)
if(SPRINTFILTER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SPRINTFILTER_WINE})
endif()

# Programs too (sprintcat, the tests) need no DLL beyond Windows's own: the C++ run time,
# libgcc and winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
