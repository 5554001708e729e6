// Extended: the type every formula of the renderer is carried in before its
// result is rounded to the float where it is stored. It has a 64-bit
// significand and rounds each operation once, to nearest, ties to even.
//
// Where `long double` is the x87's 80-bit format (GCC, Clang and MinGW on
// x86), it is that type: the hardware rounds exactly so. Everywhere else
// (arm64, whose `long double` is a 113-bit quad; MSVC, whose is a double;
// WebAssembly), and wherever TEXMAP_SOFT_EXTENDED is defined, it is
// TSoftExtended, which gives the same result bit for bit in integer
// arithmetic. Code that uses Extended writes its constants as integers
// (Extended(127), not 127.0L), so that they mean the same with either type.
#pragma once

#include <cfloat>
#include <cstdint>

#if !defined(TEXMAP_SOFT_EXTENDED) && LDBL_MANT_DIG != 64
#define TEXMAP_SOFT_EXTENDED 1
#endif

#if defined(TEXMAP_SOFT_EXTENDED)
#include "soft_extended.h"
#endif

namespace texmap {

#if defined(TEXMAP_SOFT_EXTENDED)
using Extended = TSoftExtended;
#else
using Extended = long double;
#endif

}  // namespace texmap
