# 32-bit Windows, the program that ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Doubles in SSE2 registers, as on x86_64: the 32-bit program computes a cost with the same
# roundings as the 64-bit and Linux ones (x87 arithmetic keeps 80-bit intermediates), and the
# i686 build then also runs correctly under qemu-i386, whose x87 emulation gets inf - inf wrong.
# Windows gives a callback a stack aligned to 4 bytes only: say so, so that a function that
# needs 16 realigns its own. And keep to those 4 bytes, as the system's own 32-bit code does:
# aiming at 16 made nearly every function realign its stack on entry (23 KiB of the program),
# while scalar SSE2 arithmetic needs no more than 4 and a function that does realigns itself.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2 -mpreferred-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT
    "-msse2 -mfpmath=sse -mincoming-stack-boundary=2 -mpreferred-stack-boundary=2")
