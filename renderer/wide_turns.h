// What the four-row loops of both fillers share: their instruction set, and
// the end of a turn, eight texture indices becoming eight pixels.
#pragma once

#include "vector_paths.h"

#if defined(TEXMAP_HAVE_WIDE_VECTORS)

#include <immintrin.h>

#include <cstdint>

#include "raster.h"
#include "texture.h"

// Functions built for 512-bit vectors; called only where HasWideVectors().
#define TEXMAP_WIDE_VECTORS __attribute__((target("avx2,avx512f,avx512dq,avx512vl")))

namespace texmap {

// The truncated products tu and tv of one turn, in the order a0 a1 b0 b1 c0
// c1 d0 d1, become the texels at columns k and k + 1 of rows a to d.
TEXMAP_WIDE_VECTORS inline void StoreTurn(TColor* const (&rows)[4], int64_t k, __m256i tu, __m256i tv) {
    const __m256i low7 = _mm256_set1_epi32(kTextureSize - 1);
    const __m256i index = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(tu, low7), 7), _mm256_and_si256(tv, low7));
    const __m128i ab = _mm256_castsi256_si128(index);
    const __m128i cd = _mm256_extracti128_si256(index, 1);
    const TColor* texels = &TextureMap[0][0];
    rows[0][k] = texels[static_cast<uint32_t>(_mm_cvtsi128_si32(ab))];
    rows[0][k + 1] = texels[static_cast<uint32_t>(_mm_extract_epi32(ab, 1))];
    rows[1][k] = texels[static_cast<uint32_t>(_mm_extract_epi32(ab, 2))];
    rows[1][k + 1] = texels[static_cast<uint32_t>(_mm_extract_epi32(ab, 3))];
    rows[2][k] = texels[static_cast<uint32_t>(_mm_cvtsi128_si32(cd))];
    rows[2][k + 1] = texels[static_cast<uint32_t>(_mm_extract_epi32(cd, 1))];
    rows[3][k] = texels[static_cast<uint32_t>(_mm_extract_epi32(cd, 2))];
    rows[3][k + 1] = texels[static_cast<uint32_t>(_mm_extract_epi32(cd, 3))];
}

}  // namespace texmap

#endif  // TEXMAP_HAVE_WIDE_VECTORS
