# Highway for the renderer's vector loops: the interface target
# texmap_highway, which every target that compiles Highway code links.
#
# A native build links the installed libhwy, whose runtime dispatch picks the
# best of the targets compiled (SSSE3, SSE4, AVX2, AVX-512 on x86-64) when the
# program starts. A cross build takes Highway's headers alone: the build
# machine's library is not for the target, and /usr/include as a whole would
# shadow the cross compiler's own headers, so a folder in the build tree holds
# a link to the hwy headers only. There the targets are the one the compile
# flags guarantee (the toolchain file's -march, -mssse3 or -msimd128) and the
# scalar one, and hwy_baseline_targets.cpp answers Highway's few questions
# that the library would.
include_guard(GLOBAL)

add_library(texmap_highway INTERFACE)
# Every target that is attainable is compiled, the scalar one included, and
# the scalar one is Highway's one-lane HWY_SCALAR everywhere (not the
# 128-bit emulation that some compilers get), where the renderer runs its
# plain loops. In a cross build nothing better than the baseline is compiled.
target_compile_definitions(texmap_highway INTERFACE HWY_COMPILE_ALL_ATTAINABLE HWY_BROKEN_EMU128=1)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(hwy REQUIRED)
  target_link_libraries(texmap_highway INTERFACE hwy::hwy)
  set(TEXMAP_HIGHWAY_BASELINE_ONLY OFF)
else()
  find_path(TEXMAP_HIGHWAY_INCLUDE_DIR hwy/highway.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT TEXMAP_HIGHWAY_INCLUDE_DIR)
    message(FATAL_ERROR "No Highway headers (Debian: apt-get install libhwy-dev).")
  endif()
  set(headers ${CMAKE_BINARY_DIR}/highway-headers)
  file(MAKE_DIRECTORY ${headers})
  file(CREATE_LINK ${TEXMAP_HIGHWAY_INCLUDE_DIR}/hwy ${headers}/hwy SYMBOLIC)
  target_include_directories(texmap_highway SYSTEM INTERFACE ${headers})
  target_compile_definitions(texmap_highway INTERFACE
    "HWY_DISABLED_TARGETS=((HWY_BASELINE_TARGETS & -HWY_BASELINE_TARGETS) - 1)")
  set(TEXMAP_HIGHWAY_BASELINE_ONLY ON)
endif()
