# 64-bit Arm Linux with Debian's cross compiler; programs run under qemu's
# user-mode emulator with the cross C library's root as their root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TEXMAP_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TEXMAP_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TEXMAP_CROSS_TRIPLE}-g++)
# Highway's NEON target, which GCC 12 compiles only with the AES extension.
set(CMAKE_C_FLAGS_INIT "-march=armv8-a+crypto")
set(CMAKE_CXX_FLAGS_INIT "-march=armv8-a+crypto")

set(TEXMAP_TARGET_ROOT /usr/${TEXMAP_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${TEXMAP_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TEXMAP_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXMAP_QEMU_AARCH64} -L ${TEXMAP_TARGET_ROOT})
