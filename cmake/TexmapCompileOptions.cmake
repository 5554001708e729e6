# Compile options for the renderer's exact arithmetic.
#
# TEXMAP_EXACT_FLOAT_OPTIONS: every float and double operation rounded on its
# own, as written: no contraction of a multiply and an add into one rounding,
# no value-changing optimisation, and on x86-64 float and double in SSE
# registers rather than on the x87 stack.
#
# TEXMAP_WARNING_OPTIONS: the warnings the project is built with.
if(MSVC)
  # cl and clang-cl. From Visual Studio 2022 on, /fp:precise contracts no
  # more; before it, only /fp:strict leaves a multiply and an add apart.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC" AND MSVC_VERSION LESS 1930)
    set(TEXMAP_EXACT_FLOAT_OPTIONS /fp:strict)
  else()
    set(TEXMAP_EXACT_FLOAT_OPTIONS /fp:precise)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND TEXMAP_EXACT_FLOAT_OPTIONS /clang:-ffp-contract=off /clang:-fno-fast-math)
  endif()
  set(TEXMAP_WARNING_OPTIONS /W4)
else()
  set(TEXMAP_EXACT_FLOAT_OPTIONS -ffp-contract=off -fno-fast-math)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x64)$")
    list(APPEND TEXMAP_EXACT_FLOAT_OPTIONS -mfpmath=sse)
  endif()
  set(TEXMAP_WARNING_OPTIONS -Wall -Wextra)
endif()
