#include <algorithm>
#include <cmath>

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

// Below this, 127 × u truncates into 32 bits (16909320 is the last float that does).
constexpr double kAffineBound = 16909320.0;

using TAffineSpan = TSpan<2>;  // u, v

// Columns x to last one at a time. Checked, every product's range and every
// sum is tested: the loop for rows whose products may leave the 32-bit range
// or whose sums may overflow. Unchecked, the span loop where there are no
// vectors: its row has been shown to need neither test.
template <bool kChecked>
void DrawAffineColumns(TAffineSpan& span) {
    const float du = span.steps[0], dv = span.steps[1];
    float u = span.values[0], v = span.values[1];
    for (int64_t x = span.x; x <= span.last; ++x) {
        const int32_t tu = kChecked ? AffineTexel(u) : AffineTexelInRange(u);
        const int32_t tv = kChecked ? AffineTexel(v) : AffineTexelInRange(v);
        span.pixels[x] = TextureMap[tu][tv];
        // After every column, the last one included.
        u = kChecked ? AddStored(u, du) : u + du;
        v = kChecked ? AddStored(v, dv) : v + dv;
    }
    span.values[0] = u;
    span.values[1] = v;
    span.x = span.last + 1;
}

#if defined(TEXMAP_HAVE_SSE2)
// A span where every 127 × u and 127 × v is in range and no sum overflows,
// two columns at a time. u and v travel in two lanes of one vector (a lane
// of addps is the same rounded addition as addss), and the four products of
// a pair are exact in double (24 + 7 significant bits), so cvttpd2dq
// truncates them as the formula does.
void DrawAffineSpan(TAffineSpan& span) {
    const __m128 step = _mm_setr_ps(span.steps[0], span.steps[1], 0, 0);
    const __m128d k127 = _mm_set1_pd(127.0);
    const __m128i low7 = _mm_set1_epi32(kTextureSize - 1);
    const TColor* texels = &TextureMap[0][0];
    TColor* pixels = span.pixels;
    const int64_t last = span.last;

    __m128 a = _mm_setr_ps(span.values[0], span.values[1], 0, 0);  // the column at x
    int64_t x = span.x;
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
    if (x == last) {                                                            // an odd column left over
        const __m128i t = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtps_pd(a), k127));  // tu tv
        const __m128i index =
            _mm_or_si128(_mm_slli_epi32(_mm_and_si128(t, low7), 7), _mm_and_si128(_mm_shuffle_epi32(t, 1), low7));
        pixels[x] = texels[_mm_cvtsi128_si32(index)];
        a = _mm_add_ps(a, step);
        ++x;
    }
    alignas(16) float values[4];
    _mm_store_ps(values, a);
    std::copy(values, values + 2, span.values);
    span.x = x;
}
#else
void DrawAffineSpan(TAffineSpan& span) { DrawAffineColumns<false>(span); }
#endif

#if defined(TEXMAP_HAVE_WIDE_VECTORS)

// GCC 12 takes the undefined upper lanes of the widening casts for
// uninitialised values; no lane of them is read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Four spans, two columns of each per turn, over the columns all of them
// have. One 256-bit register holds the four rows' u and v, so each vaddps
// makes one rounded addition per value and row, those of the plain loops;
// the eight products are exact in double, as in DrawAffineSpan.
TEXMAP_WIDE_VECTORS void DrawFourAffineSpans(TAffineSpan (&spans)[4]) {
    const int64_t common = CommonColumns(spans);
    alignas(32) float start[8], step[8];
    PackLanes<2, 2>(spans, start, step);
    const __m256 steps = _mm256_load_ps(step);
    const __m512d k127 = _mm512_set1_pd(127.0);
    // From two turns' values s0 | s1 (row r's u and v in lanes 2r and 2r + 1),
    // the pixels in the order a0 a1 b0 b1 c0 c1 d0 d1: u, then v.
    const __m512i uvLanes = _mm512_setr_epi32(0, 8, 2, 10, 4, 12, 6, 14, 1, 9, 3, 11, 5, 13, 7, 15);
    TColor* rows[4];
    NextPixels(spans, rows);

    __m256 s = _mm256_load_ps(start);
    int64_t k = 0;
    for (; k + 1 < common; k += 2) {
        const __m256 s1 = _mm256_add_ps(s, steps);
        const __m512 uv = _mm512_permutexvar_ps(uvLanes, _mm512_insertf32x8(_mm512_castps256_ps512(s), s1, 1));
        const __m256i tu = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(uv)), k127));
        const __m256i tv = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_cvtps_pd(_mm512_extractf32x8_ps(uv, 1)), k127));
        StoreTurn(rows, k, tu, tv);
        s = _mm256_add_ps(s1, steps);
    }
    _mm256_store_ps(start, s);
    UnpackLanes<2, 2>(start, k, spans);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
constexpr auto DrawFourAffineSpans = DrawNoGroup<2>;
#endif

using TAffineGroups = TSpanGroups<2, DrawAffineSpan, DrawFourAffineSpans>;

// One row: u and v at its ends, the steps, its columns in the frame, and
// either a span for the vector loops or, where a product may leave the
// 32-bit range or a sum overflow, the checked column loop.
void DrawAffineRow(const TScanLine& row, TColor* pixels, int32_t width, TAffineGroups& spans) {
    // The true u and v at both ends, in this order: a failing division
    // ends the row before any of its pixels.
    const float uL = StoreFloat(DivideExtended(row.LeftUZ, row.LeftIZ));
    const float vL = StoreFloat(DivideExtended(row.LeftVZ, row.LeftIZ));
    const float uR = StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
    const float vR = StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
    const int64_t n = int64_t{row.XRight} - row.XLeft;  // up to 2^32 - 1
    const float r = StoreFloat(Extended(1) / static_cast<Extended>(n));
    const float du = StoreFloat((Extended{uR} - Extended{uL}) * r);
    const float dv = StoreFloat((Extended{vR} - Extended{vL}) * r);
    if (row.XRight < row.XLeft) return;

    TFrameColumns columns;
    if (!ClipToFrame(row, width, columns)) return;
    TAffineSpan span{pixels, columns.first, columns.last, {uL, vL}, {du, dv}};
    SkipColumns(span.values, span.steps, columns.skipped);

    const uint64_t steps = static_cast<uint64_t>(span.last - span.x) + 1;  // additions from the first column on
    if (StaysBelow(span.values[0], du, steps, kAffineBound) && StaysBelow(span.values[1], dv, steps, kAffineBound)) {
        spans.Add(span);
        return;
    }
    spans.Flush();
    DrawAffineColumns<true>(span);
}

}  // namespace

void DrawAffine() { DrawTableRows<2, DrawAffineSpan, DrawFourAffineSpans>(DrawAffineRow); }

}  // namespace texmap
