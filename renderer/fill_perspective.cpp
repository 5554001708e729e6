#include <algorithm>
#include <cmath>
#include <limits>

#include "fillers.h"
#include "float_error.h"
#include "frame_columns.h"
#include "scan_lines.h"
#include "span_groups.h"
#include "texel_products.h"
#include "vector_paths.h"
#include "view.h"
#include "wide_turns.h"

#if defined(TEXMAP_HAVE_SSE2)
#include <immintrin.h>
#endif

namespace texmap {

namespace {

using TPerspectiveSpan = TSpan<3>;  // u/z, v/z, 1/z

// Columns x to last one at a time. Checked, every sum is tested: the loop
// for rows whose sums may overflow. Unchecked, the span loop where there are
// no vectors: its row has been shown to need no such test. Each pixel's two
// products come from the double estimate where it decides them, else from
// the formula, which raises where the pixel fails.
template <bool kChecked>
void DrawPerspectiveColumns(TPerspectiveSpan& span) {
    const float duz = span.steps[0], dvz = span.steps[1], diz = span.steps[2];
    float uz = span.values[0], vz = span.values[1], iz = span.values[2];
    for (int64_t x = span.x; x <= span.last; ++x) {
        int32_t tu, tv;
        if (iz != 0) {
            const double scale = EstimateScale(iz);
            tu = PerspectiveTexel(uz, iz, scale);
            tv = PerspectiveTexel(vz, iz, scale);
        } else {
            // The quotient for u raises the error.
            tu = PerspectiveTexelExact(uz, iz);
            tv = PerspectiveTexelExact(vz, iz);
        }
        span.pixels[x] = TextureMap[tu][tv];
        uz = kChecked ? AddStored(uz, duz) : uz + duz;
        vz = kChecked ? AddStored(vz, dvz) : vz + dvz;
        iz = kChecked ? AddStored(iz, diz) : iz + diz;
    }
    span.values[0] = uz;
    span.values[1] = vz;
    span.values[2] = iz;
    span.x = span.last + 1;
}

#if defined(TEXMAP_HAVE_SSE2)
// A span two columns at a time, where no running sum can overflow. u/z, v/z
// and 1/z travel together in the lanes of one vector: a lane of addps is the
// same rounded float addition as addss, so the values are those of the plain
// loop. Both pixels of a pair share one divpd, and their four texel products
// are decided as TruncatedEstimate decides them: p - m and p + m truncating
// alike, and not to INT_MIN, which is also what cvttpd2dq gives out of range
// and for NaN (1/z of 0). Any pair where that fails, rare next to whole
// numbers and wherever an error is due, takes the exact formula pixel by
// pixel, in the order the errors are checked.
void DrawPerspectiveSpan(TPerspectiveSpan& span) {
    const __m128 step = _mm_setr_ps(span.steps[0], span.steps[1], span.steps[2], 0);
    const __m128d k127 = _mm_set1_pd(127.0);
    const __m128d margin = _mm_set1_pd(kEstimateMargin);
    const __m128i intMin = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    const __m128i low7 = _mm_set1_epi32(kTextureSize - 1);
    const TColor* texels = &TextureMap[0][0];
    TColor* pixels = span.pixels;
    const int64_t last = span.last;

    // The pixel at x.
    __m128 a = _mm_setr_ps(span.values[0], span.values[1], span.values[2], 0);
    int64_t x = span.x;
    for (; x < last; x += 2) {
        const __m128 b = _mm_add_ps(a, step);     // the pixel at x + 1
        const __m128 tz = _mm_unpacklo_ps(a, b);  // uz(x) uz(x+1) vz(x) vz(x+1)
        const __m128d scale = _mm_div_pd(k127, _mm_cvtps_pd(_mm_unpackhi_ps(a, b)));
        const __m128d pu = _mm_mul_pd(_mm_cvtps_pd(tz), scale);
        const __m128d pv = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(tz, tz)), scale);
        const __m128i low =
            _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_sub_pd(pu, margin)), _mm_cvttpd_epi32(_mm_sub_pd(pv, margin)));
        const __m128i high =
            _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_add_pd(pu, margin)), _mm_cvttpd_epi32(_mm_add_pd(pv, margin)));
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
            pixels[x + 1] =
                TextureMap[PerspectiveTexelExact(next[0], next[2])][PerspectiveTexelExact(next[1], next[2])];
        }
        a = _mm_add_ps(b, step);
    }
    alignas(16) float values[4];
    _mm_store_ps(values, a);
    if (x == last) {  // an odd column left over
        pixels[x] =
            TextureMap[PerspectiveTexelExact(values[0], values[2])][PerspectiveTexelExact(values[1], values[2])];
        for (int i = 0; i < 3; ++i) values[i] += span.steps[i];
        ++x;
    }
    std::copy(values, values + 3, span.values);
    span.x = x;
}
#else
void DrawPerspectiveSpan(TPerspectiveSpan& span) { DrawPerspectiveColumns<false>(span); }
#endif

#if defined(TEXMAP_HAVE_WIDE_VECTORS)

// GCC 12 takes the undefined upper lanes of the widening casts for
// uninitialised values; no lane of them is read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The eight pixels of a turn of DrawFourPerspectiveSpans by the exact
// formula, from the values at its two columns k and k + 1; where any of
// them would raise, none is drawn and false is returned, so that the rows
// meet their errors one after the other.
TEXMAP_WIDE_VECTORS bool DrawTurnExactly(__m512 s0, __m512 s1, TColor* (&rows)[4], int64_t k) {
    alignas(64) float values[2][16];
    _mm512_store_ps(values[0], s0);
    _mm512_store_ps(values[1], s1);
    int32_t texels[4][2][2];
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 2; ++j) {
            const float* v = &values[j][4 * r];
            if (!PerspectiveTexelExactWithoutError(v[0], v[2], texels[r][j][0]) ||
                !PerspectiveTexelExactWithoutError(v[1], v[2], texels[r][j][1]))
                return false;
        }
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 2; ++j) rows[r][k + j] = TextureMap[texels[r][j][0]][texels[r][j][1]];
    return true;
}

// Four spans, two columns of each per turn, over the columns all of them
// still have. One 512-bit register holds the four rows' u/z, v/z and 1/z, so
// each vaddps makes one rounded float addition per value and row, the
// additions of the plain loops. The eight pixels are then decided as in
// DrawPerspectiveSpan, eight lanes at a time. A turn with a pixel left
// undecided takes the exact formula; the first one where that would raise
// ends the loop, and DrawOne takes each row on from there.
TEXMAP_WIDE_VECTORS void DrawFourPerspectiveSpans(TPerspectiveSpan (&spans)[4]) {
    const int64_t common = CommonColumns(spans);
    alignas(64) float start[16], step[16];
    PackLanes<3, 4>(spans, start, step);
    const __m512 steps = _mm512_load_ps(step);
    const __m512d k127 = _mm512_set1_pd(127.0);
    const __m512d margin = _mm512_set1_pd(kEstimateMargin);
    const __m256i intMin = _mm256_set1_epi32(std::numeric_limits<int32_t>::min());
    // From two turns' values s0 and s1 (row r's u/z, v/z and 1/z in lanes
    // 4r to 4r + 2), the pixels in the order a0 a1 b0 b1 c0 c1 d0 d1: u/z
    // then v/z, and 1/z.
    const __m512i uvLanes = _mm512_setr_epi32(0, 16, 4, 20, 8, 24, 12, 28, 1, 17, 5, 21, 9, 25, 13, 29);
    const __m512i izLanes = _mm512_setr_epi32(2, 18, 6, 22, 10, 26, 14, 30, 2, 18, 6, 22, 10, 26, 14, 30);
    TColor* rows[4];
    NextPixels(spans, rows);

    __m512 s = _mm512_load_ps(start);
    int64_t k = 0;
    for (;;) {
        for (; k + 1 < common; k += 2) {
            const __m512 s1 = _mm512_add_ps(s, steps);
            const __m512 uv = _mm512_permutex2var_ps(s, uvLanes, s1);
            const __m512 iz = _mm512_permutex2var_ps(s, izLanes, s1);
            const __m512d scale = _mm512_div_pd(k127, _mm512_cvtps_pd(_mm512_castps512_ps256(iz)));
            const __m512d pu = _mm512_mul_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(uv)), scale);
            const __m512d pv = _mm512_mul_pd(_mm512_cvtps_pd(_mm512_extractf32x8_ps(uv, 1)), scale);
            const __m256i tu = _mm512_cvttpd_epi32(_mm512_sub_pd(pu, margin));
            const __m256i tv = _mm512_cvttpd_epi32(_mm512_sub_pd(pv, margin));
            const __mmask8 undecided = _mm256_cmpneq_epi32_mask(tu, _mm512_cvttpd_epi32(_mm512_add_pd(pu, margin))) |
                                       _mm256_cmpneq_epi32_mask(tv, _mm512_cvttpd_epi32(_mm512_add_pd(pv, margin))) |
                                       _mm256_cmpeq_epi32_mask(tu, intMin) | _mm256_cmpeq_epi32_mask(tv, intMin);
            if (undecided) [[unlikely]]
                break;
            StoreTurn(rows, k, tu, tv);
            s = _mm512_add_ps(s1, steps);
        }
        if (k + 1 >= common) break;
        // A turn left undecided: the exact formula, unless it would raise.
        const __m512 s1 = _mm512_add_ps(s, steps);
        if (!DrawTurnExactly(s, s1, rows, k)) break;
        s = _mm512_add_ps(s1, steps);
        k += 2;
    }
    _mm512_store_ps(start, s);
    UnpackLanes<3, 4>(start, k, spans);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
constexpr auto DrawFourPerspectiveSpans = DrawNoGroup<3>;
#endif

using TPerspectiveGroups = TSpanGroups<3, DrawPerspectiveSpan, DrawFourPerspectiveSpans>;

// One row: its steps, its columns in the frame, and either a span for the
// vector loops or, where a sum may overflow, the checked column loop.
void DrawPerspectiveRow(const TScanLine& row, TColor* pixels, int32_t width, TPerspectiveGroups& spans) {
    const int64_t n = int64_t{row.XRight} - row.XLeft;
    // A division by n, not a multiplication by 1/n: the two round differently.
    const Extended count = static_cast<Extended>(n);
    const float duz = StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / count);
    const float dvz = StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / count);
    const float diz = StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / count);
    if (row.XRight < row.XLeft) return;

    TFrameColumns columns;
    if (!ClipToFrame(row, width, columns)) return;
    TPerspectiveSpan span{pixels, columns.first, columns.last, {row.LeftUZ, row.LeftVZ, row.LeftIZ}, {duz, dvz, diz}};
    SkipColumns(span.values, span.steps, columns.skipped);

    const uint64_t steps = static_cast<uint64_t>(span.last - span.x) + 1;  // additions from the first column on
    const double largest = std::numeric_limits<float>::max();
    bool bounded = true;
    for (int i = 0; i < 3; ++i) bounded = bounded && StaysBelow(span.values[i], span.steps[i], steps, largest);
    if (bounded) {
        spans.Add(span);
        return;
    }
    // Sums that may overflow: one column at a time, every addition checked.
    spans.Flush();
    DrawPerspectiveColumns<true>(span);
}

}  // namespace

void DrawPerspective() {
    DrawTableRows<3, DrawPerspectiveSpan, DrawFourPerspectiveSpans>(DrawPerspectiveRow);
}

}  // namespace texmap
