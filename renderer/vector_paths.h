// Which hand-written vector loops this build has. Each has a plain scalar
// twin that gives the same pixels; the vector forms only make them faster.
#pragma once

// TEXMAP_SCALAR_LOOPS leaves both out, to try the scalar loops on x86-64.

// Two columns of a row at a time in SSE2: every x86-64 processor has it.
#if !defined(TEXMAP_SCALAR_LOOPS) && (defined(__SSE2__) || defined(_M_X64))
#define TEXMAP_HAVE_SSE2 1
#endif

// Four rows at a time in AVX-512, built with GCC's and Clang's per-function
// targets and chosen when the program starts (HasWideVectors).
#if !defined(TEXMAP_SCALAR_LOOPS) && defined(__GNUC__) && defined(__x86_64__)
#define TEXMAP_HAVE_WIDE_VECTORS 1
#endif
