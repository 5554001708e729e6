#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "fillers.h"
#include "float_error.h"
#include "frame_columns.h"
#include "scan_lines.h"
#include "texel_products.h"
#include "view.h"

namespace texmap {

namespace {

// Below this, 127 × u truncates into 32 bits (16909320 is the last float that does).
constexpr double kAffineBound = 16909320.0;

// Columns first to last of one row where every 127 × u and 127 × v is in
// range and no sum overflows, two columns at a time. u and v travel in two
// lanes of one vector (a lane of addps is the same rounded addition as
// addss), and the four products of a pair are exact in double (24 + 7
// significant bits), so cvttpd2dq truncates them as the formula does.
void DrawAffineSpan(TColor* pixels, int64_t first, int64_t last, float u, float v, float du, float dv) {
    const __m128 step = _mm_setr_ps(du, dv, 0, 0);
    const __m128d k127 = _mm_set1_pd(127.0);
    const __m128i low7 = _mm_set1_epi32(kTextureSize - 1);
    const TColor* texels = &TextureMap[0][0];

    __m128 a = _mm_setr_ps(u, v, 0, 0);  // the column at x
    int64_t x = first;
    for (; x < last; x += 2) {
        const __m128 b = _mm_add_ps(a, step);     // the column at x + 1
        const __m128 uv = _mm_unpacklo_ps(a, b);  // u(x) u(x+1) v(x) v(x+1)
        const __m128i tu = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(uv), k127));
        const __m128i tv = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(uv, uv)), k127));
        const __m128i index = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(tu, low7), 7), _mm_and_si128(tv, low7));
        pixels[x] = texels[_mm_cvtsi128_si32(index)];
        pixels[x + 1] = texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];
        a = _mm_add_ps(b, step);
    }
    if (x == last) {  // an odd column left over
        const __m128i t = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(a), k127));  // tu tv
        const __m128i index = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(t, low7), 7),
                                           _mm_and_si128(_mm_shuffle_epi32(t, 1), low7));
        pixels[x] = texels[_mm_cvtsi128_si32(index)];
    }
}

}  // namespace

void DrawAffine() {
    TRaster& frame = *BackBuffer;
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = ScanLines[y];
        if (!HoldsSpan(row)) continue;

        // The true u and v at both ends, in this order: a failing division
        // ends the row before any of its pixels.
        const float uL = StoreFloat(DivideExtended(row.LeftUZ, row.LeftIZ));
        const float vL = StoreFloat(DivideExtended(row.LeftVZ, row.LeftIZ));
        const float uR = StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
        const float vR = StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
        const int64_t n = int64_t{row.XRight} - row.XLeft;  // up to 2^32 - 1
        const float r = StoreFloat(1.0L / static_cast<Extended>(n));
        const float du = StoreFloat((Extended{uR} - Extended{uL}) * r);
        const float dv = StoreFloat((Extended{vR} - Extended{vL}) * r);
        if (row.XRight < row.XLeft) continue;

        TFrameColumns columns;
        if (!ClipToFrame(row, width, columns)) continue;
        float uv[2] = {uL, vL};
        SkipColumns(uv, {du, dv}, columns.skipped);
        const int64_t first = columns.first, last = columns.last;
        float u = uv[0], v = uv[1];

        TColor* pixels = frame.Row(y);
        const uint64_t steps = static_cast<uint64_t>(last - first) + 1;  // additions from the first column on
        if (StaysBelow(u, du, steps, kAffineBound) && StaysBelow(v, dv, steps, kAffineBound)) {
            DrawAffineSpan(pixels, first, last, u, v, du, dv);
            continue;
        }
        for (int64_t x = first; x <= last; ++x) {
            const int32_t tu = AffineTexel(u);
            const int32_t tv = AffineTexel(v);
            pixels[x] = TextureMap[tu][tv];
            // After every column, the last one included.
            u = AddStored(u, du);
            v = AddStored(v, dv);
        }
    }
}

}  // namespace texmap
