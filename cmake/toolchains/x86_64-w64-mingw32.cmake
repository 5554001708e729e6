# 64-bit Windows with Debian's MinGW-w64 cross compiler (its POSIX-threads
# variant, which has std::thread and std::mutex); programs run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TEXMAP_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TEXMAP_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TEXMAP_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TEXMAP_CROSS_TRIPLE}-windres)
# Highway's SSSE3 target for the vector loops, chosen when compiling: the
# Windows build links no Highway library to choose when the program starts.
set(CMAKE_C_FLAGS_INIT "-mssse3")
set(CMAKE_CXX_FLAGS_INIT "-mssse3")

set(CMAKE_FIND_ROOT_PATH /usr/${TEXMAP_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in, the C++ and GCC runtimes and winpthread included, so
# that the programs need no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian installs wine64 in wine's library folder rather than on PATH.
find_program(TEXMAP_WINE64 wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/lib64/wine REQUIRED)
# wine-run.sh gives wine a prefix of its own in the build folder; the tests
# create it once before they start (TEXMAP_EMULATOR_SETUP).
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${TEXMAP_WINE64} ${CMAKE_BINARY_DIR}/wine-prefix)
set(TEXMAP_EMULATOR_SETUP ${CMAKE_CROSSCOMPILING_EMULATOR})
