#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fillers.h"
#include "float_error.h"
#include "frame_columns.h"
#include "scan_lines.h"
#include "texel_products.h"
#include "view.h"

namespace texmap {

namespace {

// Columns first to last of one row, two at a time, where no running sum can
// overflow. u/z, v/z and 1/z travel together in the lanes of one vector: a
// lane of addps is the same rounded float addition as addss, so the values
// are those of the plain loop. Both pixels of a pair share one divpd, and
// their four texel products are decided as TruncatedEstimate decides them:
// p - m and p + m truncating alike, and not to INT_MIN, which is also what
// cvttpd2dq gives out of range and for NaN (1/z of 0). Any pair where that
// fails, rare next to whole numbers and wherever an error is due, takes
// the exact formula pixel by pixel, in the order the errors are checked.
void DrawPerspectiveSpan(TColor* pixels, int64_t first, int64_t last, float& uz, float& vz, float& iz, float duz,
                         float dvz, float diz) {
    const __m128 step = _mm_setr_ps(duz, dvz, diz, 0);
    const __m128d k127 = _mm_set1_pd(127.0);
    const __m128d margin = _mm_set1_pd(kEstimateMargin);
    const __m128i intMin = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    const __m128i low7 = _mm_set1_epi32(kTextureSize - 1);
    const TColor* texels = &TextureMap[0][0];

    __m128 a = _mm_setr_ps(uz, vz, iz, 0);  // the pixel at x
    int64_t x = first;
    for (; x < last; x += 2) {
        const __m128 b = _mm_add_ps(a, step);      // the pixel at x + 1
        const __m128 tz = _mm_unpacklo_ps(a, b);   // uz(x) uz(x+1) vz(x) vz(x+1)
        const __m128d reciprocal = _mm_div_pd(_mm_set1_pd(1.0), _mm_cvtps_pd(_mm_unpackhi_ps(a, b)));
        const __m128d pu = _mm_mul_pd(_mm_mul_pd(_mm_cvtps_pd(tz), reciprocal), k127);
        const __m128d pv = _mm_mul_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(tz, tz)), reciprocal), k127);
        const __m128i low = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_sub_pd(pu, margin)),
                                               _mm_cvttpd_epi32(_mm_sub_pd(pv, margin)));
        const __m128i high = _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(pu, margin)),
                                                _mm_cvttpd_epi32(_mm_add_pd(pv, margin)));
        const __m128i sure = _mm_andnot_si128(_mm_cmpeq_epi32(low, intMin), _mm_cmpeq_epi32(low, high));
        if (_mm_movemask_epi8(sure) == 0xffff) [[likely]] {
            // low holds tu(x) tu(x+1) tv(x) tv(x+1) before the mask.
            const __m128i k = _mm_and_si128(low, low7);
            const __m128i index = _mm_or_si128(_mm_slli_epi32(k, 7), _mm_shuffle_epi32(k, _MM_SHUFFLE(3, 2, 3, 2)));
            pixels[x] = texels[_mm_cvtsi128_si32(index)];
            pixels[x + 1] = texels[_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1))];
        } else {
            alignas(16) float at[4], next[4];
            _mm_store_ps(at, a);
            _mm_store_ps(next, b);
            pixels[x] = TextureMap[PerspectiveTexelExact(at[0], at[2])][PerspectiveTexelExact(at[1], at[2])];
            pixels[x + 1] = TextureMap[PerspectiveTexelExact(next[0], next[2])][PerspectiveTexelExact(next[1], next[2])];
        }
        a = _mm_add_ps(b, step);
    }
    alignas(16) float values[4];
    _mm_store_ps(values, a);
    uz = values[0];
    vz = values[1];
    iz = values[2];
    if (x == last) {  // an odd column left over
        pixels[x] = TextureMap[PerspectiveTexelExact(uz, iz)][PerspectiveTexelExact(vz, iz)];
        uz += duz;
        vz += dvz;
        iz += diz;
    }
}

}  // namespace

void DrawPerspective() {
    TRaster& frame = *BackBuffer;
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = ScanLines[y];
        if (!HoldsSpan(row)) continue;

        const int64_t n = int64_t{row.XRight} - row.XLeft;
        // A division by n, not a multiplication by 1/n: the two round differently.
        const Extended count = static_cast<Extended>(n);
        const float duz = StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / count);
        const float dvz = StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / count);
        const float diz = StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / count);
        if (row.XRight < row.XLeft) continue;

        TFrameColumns columns;
        if (!ClipToFrame(row, width, columns)) continue;
        float values[3] = {row.LeftUZ, row.LeftVZ, row.LeftIZ};
        SkipColumns(values, {duz, dvz, diz}, columns.skipped);
        const int64_t first = columns.first, last = columns.last;
        float uz = values[0], vz = values[1], iz = values[2];

        TColor* pixels = frame.Row(y);
        const uint64_t steps = static_cast<uint64_t>(last - first) + 1;  // additions from the first column on
        const double largest = std::numeric_limits<float>::max();
        if (StaysBelow(uz, duz, steps, largest) && StaysBelow(vz, dvz, steps, largest) &&
            StaysBelow(iz, diz, steps, largest)) {
            DrawPerspectiveSpan(pixels, first, last, uz, vz, iz, duz, dvz, diz);
            continue;
        }
        // Sums that may overflow: one column at a time, every addition checked.
        for (int64_t x = first; x <= last; ++x) {
            int32_t tu, tv;
            if (iz != 0) {
                const double reciprocal = 1.0 / double{iz};
                tu = PerspectiveTexel(uz, iz, reciprocal);
                tv = PerspectiveTexel(vz, iz, reciprocal);
            } else {
                // The quotient for u raises the error.
                tu = PerspectiveTexelExact(uz, iz);
                tv = PerspectiveTexelExact(vz, iz);
            }
            pixels[x] = TextureMap[tu][tv];
            uz = AddStored(uz, duz);
            vz = AddStored(vz, dvz);
            iz = AddStored(iz, diz);
        }
    }
}

}  // namespace texmap
