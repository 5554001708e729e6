// The span loops in Highway's portable vectors, built once for every target
// of this build (foreach_target.h includes this file again for each). Every
// lane of a float vector addition is the same rounded float addition as the
// plain loop's, so the running values are the plain loop's values; what the
// vectors change is only how many are stepped, and decided, at once.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "fill_loops.cpp"
#include <hwy/foreach_target.h>  // must come before highway.h

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "column_loops.h"
#include "fill_loops.h"
#include "frame_columns.h"
#include "lanes-inl.h"
#include "repeat_add_lanes-inl.h"
#include "span.h"
#include "texel_products.h"
#include "texture.h"

HWY_BEFORE_NAMESPACE();

namespace texmap {
namespace HWY_NAMESPACE {
namespace {

#if HWY_TARGET == HWY_SCALAR

// One lane: the plain column loops, row by row.
const TFillLoops* Loops() {
    static const TFillLoops loops{hwy::TargetName(HWY_TARGET),
                                  {DrawAffineColumns<false>, nullptr, 1},
                                  {DrawPerspectiveColumns<false>, nullptr, 1},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};
    return &loops;
}

#else

// Pairs of one row's columns in the lanes of a 128-bit float vector, the
// products of a pair in two doubles.
using TPairFloats = hn::FixedTag<float, 4>;
using TPairDoubles = hn::FixedTag<double, 2>;
// Rows side by side (TGroupDoubles, lanes-inl.h): each row's running values
// in a float vector of as many lanes.
using TGroupFloats = hn::Rebind<float, TGroupDoubles>;

// The texel of each lane's truncated products tu and tv, as an index into
// the texture's 128 × 128 colours, column after column.
template <class DI>
HWY_INLINE hn::Vec<DI> TexelIndices(DI di, hn::Vec<DI> tu, hn::Vec<DI> tv) {
    const auto low7 = hn::Set(di, kTextureSize - 1);
    return hn::Or(hn::ShiftLeft<7>(hn::And(tu, low7)), hn::And(tv, low7));
}

#if HWY_TARGET == HWY_WASM

// Each lane of p, known to lie strictly between -2^31 and 2^31, truncated
// toward zero into 32 bits: what DemoteTo gives there. WebAssembly has the
// conversion as one instruction, but the compiler splits it into a scalar
// conversion per lane (each a range check in V8) whenever only a part of
// its result is used, as every loop here uses it. Without a conversion:
// 1. t = trunc(p) is exact (rounding to an integer toward zero), |t| < 2^31.
// 2. s = t + 1.5 × 2^52 is exact: it is an integer in [2^52, 2^53), where
//    every integer is a double, so its exponent is that of 2^52 and its 52
//    fraction bits hold s - 2^52 = 2^51 + t.
// 3. The low 32 bits of the fraction are (2^51 + t) mod 2^32 = t mod 2^32,
//    the 32-bit two's complement of t: the low half of each 64-bit lane
//    (little-endian) is the truncation.
template <class DD>
HWY_INLINE hn::Vec<hn::Rebind<int32_t, DD>> TruncateInRange(DD dd, hn::Vec<DD> p) {
    static_assert(hn::MaxLanes(DD()) == 2);
    const auto s = hn::Add(hn::Trunc(p), hn::Set(dd, 0x1.8p52));
    return hn::Vec<hn::Rebind<int32_t, DD>>{wasm_i32x4_shuffle(s.raw, s.raw, 0, 2, 0, 2)};
}

#elif HWY_ARCH_X86 && HWY_TARGET <= HWY_SSSE3

// The same on x86: the conversion itself, which truncates toward zero.
// DemoteTo first clamps every lane to the int32 range, which changes no
// lane inside it: one instruction less per vector in the span loops.
template <size_t N>
HWY_INLINE hn::Vec128<int32_t, N> TruncateInRange(hn::Simd<double, N, 0>, hn::Vec128<double, N> p) {
    return hn::Vec128<int32_t, N>{_mm_cvttpd_epi32(p.raw)};
}
#if HWY_TARGET <= HWY_AVX2
HWY_INLINE hn::Vec128<int32_t> TruncateInRange(hn::Full256<double>, hn::Vec256<double> p) {
    return hn::Vec128<int32_t>{_mm256_cvttpd_epi32(p.raw)};
}
#endif
#if HWY_TARGET <= HWY_AVX3
HWY_INLINE hn::Vec256<int32_t> TruncateInRange(hn::Full512<double>, hn::Vec512<double> p) {
    return hn::Vec256<int32_t>{_mm512_cvttpd_epi32(p.raw)};
}
#endif

#else

template <class DD>
HWY_INLINE hn::Vec<hn::Rebind<int32_t, DD>> TruncateInRange(DD, hn::Vec<DD> p) {
    return hn::DemoteTo(hn::Rebind<int32_t, DD>(), p);
}

#endif  // HWY_TARGET == HWY_WASM

// Truncates the products 127 × t of lanes known to truncate into 32 bits: t
// is a float, so the double product is exact (24 + 7 significant bits), the
// affine formula's own value.
template <class DD>
HWY_INLINE hn::Vec<hn::Rebind<int32_t, DD>> AffineTruncations(DD dd, hn::Vec<DD> t) {
    return TruncateInRange(dd, hn::Mul(t, hn::Set(dd, 127.0)));
}

// The truncation rule of texel_products.h for every lane of the estimates
// pu and pv of the two texture coordinates: true, and the truncations in tu
// and tv, where all lanes of both are decided. Both forms below, and the
// bound they share, are proved there, beside the scalar form: change them
// together.
template <class DD>
HWY_INLINE hn::Mask<DD> WithinEstimateBound(DD dd, hn::Vec<DD> pu, hn::Vec<DD> pv) {
    return hn::Lt(hn::Add(hn::Abs(pu), hn::Abs(pv)), hn::Set(dd, kEstimateBound));
}

#if HWY_TARGET == HWY_SSSE3

// Without a rounding instruction (Floor would take 64-bit conversions
// here): the scalar form, p - margin and p + margin truncating alike (which
// decides the lanes near 0 as well: kNearZero changes nothing).
template <bool kNearZero = false, class DD, class VI = hn::Vec<hn::Rebind<int32_t, DD>>>
HWY_INLINE bool DecideTruncations(DD dd, hn::Vec<DD> pu, hn::Vec<DD> pv, VI& tu, VI& tv) {
    const hn::Rebind<int32_t, DD> di;
    if (!hn::AllTrue(dd, WithinEstimateBound(dd, pu, pv))) return false;
    const auto margin = hn::Set(dd, kEstimateMargin);
    tu = hn::DemoteTo(di, hn::Sub(pu, margin));
    tv = hn::DemoteTo(di, hn::Sub(pv, margin));
    const auto same = hn::And(hn::Eq(tu, hn::DemoteTo(di, hn::Add(pu, margin))),
                              hn::Eq(tv, hn::DemoteTo(di, hn::Add(pv, margin))));
    return hn::AllTrue(di, same);
}

#else

// The rounding form of the truncation rule (proved in texel_products.h):
// whether p, and the 64-bit formula's value, lie strictly between one
// integer and the next, by one rounding to an integer in double instead of
// two conversions: floor(p - 2^-19) > p + (2^-19 - 1).
template <class DD>
HWY_INLINE hn::Mask<DD> BetweenIntegers(DD dd, hn::Vec<DD> p) {
    const auto f = hn::Floor(hn::Sub(p, hn::Set(dd, kEstimateMargin)));
    return hn::Lt(hn::Add(p, hn::Set(dd, kEstimateMargin - 1.0)), f);
}

// kNearZero: the lanes with |p| < 1/2 as well (step 8 of texel_products.h),
// for the span-start loop, whose rows often start on an edge of u = 0.
template <bool kNearZero = false, class DD, class VI = hn::Vec<hn::Rebind<int32_t, DD>>>
HWY_INLINE bool DecideTruncations(DD dd, hn::Vec<DD> pu, hn::Vec<DD> pv, VI& tu, VI& tv) {
    auto du = BetweenIntegers(dd, pu), dv = BetweenIntegers(dd, pv);
    if constexpr (kNearZero) {
        du = hn::Or(du, hn::Lt(hn::Abs(pu), hn::Set(dd, 0.5)));
        dv = hn::Or(dv, hn::Lt(hn::Abs(pv), hn::Set(dd, 0.5)));
    }
    const auto decided = hn::And(WithinEstimateBound(dd, pu, pv), hn::And(du, dv));
    if (!hn::AllTrue(dd, decided)) return false;
    tu = TruncateInRange(dd, pu);
    tv = TruncateInRange(dd, pv);
    return true;
}

#endif  // HWY_TARGET == HWY_SSSE3

// A float vector of the pair loops with the given first lanes, the others 0.
// Lane by lane: the values were just stored one by one (the row set-up, the
// column skip), and one vector load of them would wait for those stores.
template <size_t kCount>
HWY_INLINE hn::Vec<TPairFloats> PairLanes(const float (&values)[kCount]) {
    static_assert(kCount >= 2 && kCount <= 3);
    auto lanes = hn::InsertLane(hn::Zero(TPairFloats()), 0, values[0]);
    lanes = hn::InsertLane(lanes, 1, values[1]);
    if constexpr (kCount == 3) lanes = hn::InsertLane(lanes, 2, values[2]);
    return lanes;
}

template <size_t kCount>
HWY_INLINE void StorePairLanes(hn::Vec<TPairFloats> v, float (&values)[kCount]) {
    alignas(16) float lanes[4];
    hn::Store(v, TPairFloats(), lanes);
    for (size_t i = 0; i < kCount; ++i) values[i] = lanes[i];
}

// Walks a span two columns at a time: drawPair(a, b, x) draws columns x and
// x + 1 from the running values there, a and b, in the lanes of two float
// vectors; the plain loop kRest draws the odd column left over.
template <int N, void (*kRest)(TSpan<N>&), class TDrawPair>
HWY_INLINE void DrawPairs(TSpan<N>& span, const TDrawPair& drawPair) {
    const auto step = PairLanes(span.steps);
    auto a = PairLanes(span.values);  // the column at x
    const int64_t last = span.last;
    int64_t x = span.x;
    for (; x < last; x += 2) {
        const auto b = hn::Add(a, step);  // the column at x + 1
        drawPair(a, b, x);
        a = hn::Add(b, step);
    }
    StorePairLanes(a, span.values);
    span.x = x;
    kRest(span);
}

// A span where every 127 × u and 127 × v is in range and no sum overflows,
// two columns at a time: u and v travel in two lanes of one vector.
void DrawAffineSpan(TSpan<2>& span) {
    const TPairDoubles dd;
    const hn::Half<TPairFloats> dh;
    const hn::Rebind<int32_t, TPairDoubles> di;
    const TColor* texels = &(*span.texture)[0][0];
    TColor* pixels = span.pixels;
    DrawPairs<2, DrawAffineColumns<false>>(span, [&](auto a, auto b, int64_t x) HWY_ATTR {
        const auto uv = hn::InterleaveLower(a, b);  // u(x) u(x+1) v(x) v(x+1)
        const auto tu = AffineTruncations(dd, hn::PromoteTo(dd, hn::LowerHalf(dh, uv)));
        const auto tv = AffineTruncations(dd, hn::PromoteTo(dd, hn::UpperHalf(dh, uv)));
        const auto index = TexelIndices(di, tu, tv);
        pixels[x] = texels[hn::GetLane(index)];
        pixels[x + 1] = texels[hn::ExtractLane(index, 1)];
    });
}

// A span two columns at a time, where no running sum can overflow: u/z, v/z
// and 1/z travel in three lanes of one vector, and both pixels of a pair
// share one division. Any pair left undecided, rare next to whole numbers
// and wherever an error is due, takes the column loop's rule pixel by pixel
// (the scalar form, else the exact formula), in the order the errors are
// checked.
void DrawPerspectiveSpan(TSpan<3>& span) {
    const TPairFloats df;
    const TPairDoubles dd;
    const hn::Half<TPairFloats> dh;
    const hn::Rebind<int32_t, TPairDoubles> di;
    const auto k127 = hn::Set(dd, 127.0);
    const TTexture& texture = *span.texture;
    const TColor* texels = &texture[0][0];
    TColor* pixels = span.pixels;
    DrawPairs<3, DrawPerspectiveColumns<false>>(span, [&](auto a, auto b, int64_t x) HWY_ATTR {
        const auto tz = hn::InterleaveLower(a, b);       // uz(x) uz(x+1) vz(x) vz(x+1)
        const auto iz = hn::InterleaveUpper(df, a, b);  // iz(x) iz(x+1) 0 0
        const auto scale = hn::Div(k127, hn::PromoteTo(dd, hn::LowerHalf(dh, iz)));
        const auto pu = hn::Mul(hn::PromoteTo(dd, hn::LowerHalf(dh, tz)), scale);
        const auto pv = hn::Mul(hn::PromoteTo(dd, hn::UpperHalf(dh, tz)), scale);
        hn::Vec<decltype(di)> tu, tv;
        if (DecideTruncations(dd, pu, pv, tu, tv)) [[likely]] {
            const auto index = TexelIndices(di, tu, tv);
            pixels[x] = texels[hn::GetLane(index)];
            pixels[x + 1] = texels[hn::ExtractLane(index, 1)];
        } else {
            alignas(16) float at[4], next[4];
            hn::Store(a, df, at);
            hn::Store(b, df, next);
            const TColumnProducts first = PerspectiveColumnProducts(at[0], at[1], at[2]);
            pixels[x] = texture[TexelIndex(first.ku)][TexelIndex(first.kv)];
            const TColumnProducts second = PerspectiveColumnProducts(next[0], next[1], next[2]);
            pixels[x + 1] = texture[TexelIndex(second.ku)][TexelIndex(second.kv)];
        }
    });
}

// The rows of a group, one a lane: their running values and steps, where
// each row's next column lies in the frame, and how many columns all have.
template <int N>
struct TGroupLanes {
    static constexpr size_t kRows = hn::MaxLanes(TGroupDoubles());
    alignas(64) float values[N][kRows];
    alignas(64) float steps[N][kRows];
    TColor* pixels[kRows];
    const int64_t common;

    explicit TGroupLanes(const TSpan<N>* spans) : common(CommonColumns(spans, static_cast<int>(kRows))) {
        for (size_t r = 0; r < kRows; ++r) {
            for (int i = 0; i < N; ++i) {
                values[i][r] = spans[r].values[i];
                steps[i][r] = spans[r].steps[i];
            }
            pixels[r] = spans[r].pixels + spans[r].x;
        }
    }

    // After `drawn` columns of each row, the values reached go back to the spans.
    void Unpack(int64_t drawn, TSpan<N>* spans) const {
        for (size_t r = 0; r < kRows; ++r) {
            for (int i = 0; i < N; ++i) spans[r].values[i] = values[i][r];
            spans[r].x += drawn;
        }
    }
};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "StoreGroupPairs reads lane 2p in the low half of 64-bit lane p"
#endif

// The texels of rows first .. first + 2 × pairs - 1 of one column k, from
// a vector of at most four indices (128 bits). Taken out two at a time from
// its 64-bit lanes (lane 2p in the low half: little-endian, which every
// target here is): half the moves out of the register, and no store of the
// vector for scalar loads to wait on.
template <size_t kRows, class DI>
HWY_INLINE void StoreGroupPairs(DI, hn::Vec<DI> index, const TColor* texels, TColor* const (&rows)[kRows],
                                int64_t k, size_t first) {
    const hn::Repartition<uint64_t, DI> d64;
    const auto pairs = hn::BitCast(d64, index);
    const uint64_t low = hn::GetLane(pairs);
    rows[first][k] = texels[static_cast<uint32_t>(low)];
    rows[first + 1][k] = texels[low >> 32];
    if constexpr (hn::MaxLanes(DI()) == 4) {
        const uint64_t high = hn::ExtractLane(pairs, 1);
        rows[first + 2][k] = texels[static_cast<uint32_t>(high)];
        rows[first + 3][k] = texels[high >> 32];
    }
}

// The texels of one column k of every row of a group (indices are below
// 2^14, so each 32-bit half is the index itself).
template <size_t kRows, class DI>
HWY_INLINE void StoreGroupColumn(DI di, hn::Vec<DI> index, const TColor* texels, TColor* const (&rows)[kRows],
                                 int64_t k) {
    static_assert(kRows == hn::MaxLanes(DI()) && (kRows == 2 || kRows == 4 || kRows == 8));
    if constexpr (kRows == 8) {
        // Wider than 128 bits: a lane of the whole vector would be read through memory.
        const hn::Half<DI> dh;
        StoreGroupPairs(dh, hn::LowerHalf(dh, index), texels, rows, k, 0);
        StoreGroupPairs(dh, hn::UpperHalf(dh, index), texels, rows, k, 4);
    } else {
        StoreGroupPairs(di, index, texels, rows, k, 0);
    }
}

// Columns k .. end - 1 of every row of a group, one column of every row per
// turn, from u and v at column k (left at column end); the products as in
// DrawAffineSpan.
// kUnroll > 1: that many columns per turn while they last, for short spans
// walked one after another (the subdivided group loop's), where a turn per
// column would leave the loop's end to be mispredicted more often.
template <int kUnroll = 1, size_t kRows, class VF = hn::Vec<TGroupFloats>>
HWY_INLINE void DrawAffineGroupColumns(VF& u, VF& v, VF du, VF dv, const TColor* texels,
                                       TColor* const (&rows)[kRows], int64_t k, int64_t end) {
    const TGroupDoubles dd;
    const hn::Rebind<int32_t, TGroupDoubles> di;
    if constexpr (kUnroll > 1) {
        for (; k + kUnroll <= end; k += kUnroll)
            DrawAffineGroupColumns(u, v, du, dv, texels, rows, k, k + kUnroll);
    }
    for (; k < end; ++k) {
        const auto tu = AffineTruncations(dd, hn::PromoteTo(dd, u));
        const auto tv = AffineTruncations(dd, hn::PromoteTo(dd, v));
        StoreGroupColumn(di, TexelIndices(di, tu, tv), texels, rows, k);
        u = hn::Add(u, du);
        v = hn::Add(v, dv);
    }
}

// A group's spans over the columns all of them have.
void DrawAffineGroup(TSpan<2>* spans) {
    const TGroupFloats df;
    TGroupLanes<2> lanes(spans);
    const TColor* texels = &(*spans[0].texture)[0][0];

    auto u = hn::Load(df, lanes.values[0]), v = hn::Load(df, lanes.values[1]);
    const auto du = hn::Load(df, lanes.steps[0]), dv = hn::Load(df, lanes.steps[1]);
    DrawAffineGroupColumns(u, v, du, dv, texels, lanes.pixels, 0, lanes.common);
    hn::Store(u, df, lanes.values[0]);
    hn::Store(v, df, lanes.values[1]);
    lanes.Unpack(lanes.common, spans);
}

// One column k of every row of a group, pixel by pixel (the scalar rule,
// else the exact formula); where any of its pixels would raise, none is
// drawn and false is returned, so that the rows meet their errors one after
// the other.
bool DrawGroupColumnOneByOne(const TGroupLanes<3>& lanes, const TTexture& texture, int64_t k) {
    constexpr size_t kRows = TGroupLanes<3>::kRows;
    int32_t tu[kRows], tv[kRows];
    for (size_t r = 0; r < kRows; ++r)
        if (!PerspectiveTexelWithoutError(lanes.values[0][r], lanes.values[2][r], tu[r]) ||
            !PerspectiveTexelWithoutError(lanes.values[1][r], lanes.values[2][r], tv[r]))
            return false;
    for (size_t r = 0; r < kRows; ++r) lanes.pixels[r][k] = texture[tu[r]][tv[r]];
    return true;
}

// A group's spans, one column of every row per turn, over the columns all
// of them still have: one division for the whole column, its pixels decided
// as in DrawPerspectiveSpan. A column with a pixel left undecided takes the
// scalar rule, else the exact formula, pixel by pixel; the first one where
// that would raise ends the loop, and the span loop takes each row on from
// there.
void DrawPerspectiveGroup(TSpan<3>* spans) {
    const TGroupFloats df;
    const TGroupDoubles dd;
    const hn::Rebind<int32_t, TGroupDoubles> di;
    TGroupLanes<3> lanes(spans);
    // A copy: lanes goes by reference to DrawGroupColumnOneByOne, so the member
    // would be loaded again every column.
    const int64_t common = lanes.common;
    const TTexture& texture = *spans[0].texture;
    const TColor* texels = &texture[0][0];
    const auto k127 = hn::Set(dd, 127.0);

    auto uz = hn::Load(df, lanes.values[0]), vz = hn::Load(df, lanes.values[1]), iz = hn::Load(df, lanes.values[2]);
    const auto duz = hn::Load(df, lanes.steps[0]), dvz = hn::Load(df, lanes.steps[1]),
               diz = hn::Load(df, lanes.steps[2]);
    int64_t k = 0;
    for (;;) {
        for (; k < common; ++k) {
            const auto scale = hn::Div(k127, hn::PromoteTo(dd, iz));
            hn::Vec<decltype(di)> tu, tv;
            const auto pu = hn::Mul(hn::PromoteTo(dd, uz), scale);
            const auto pv = hn::Mul(hn::PromoteTo(dd, vz), scale);
            if (!DecideTruncations(dd, pu, pv, tu, tv)) [[unlikely]]
                break;
            StoreGroupColumn(di, TexelIndices(di, tu, tv), texels, lanes.pixels, k);
            uz = hn::Add(uz, duz);
            vz = hn::Add(vz, dvz);
            iz = hn::Add(iz, diz);
        }
        hn::Store(uz, df, lanes.values[0]);
        hn::Store(vz, df, lanes.values[1]);
        hn::Store(iz, df, lanes.values[2]);
        if (k >= common || !DrawGroupColumnOneByOne(lanes, texture, k)) break;
        uz = hn::Add(uz, duz);
        vz = hn::Add(vz, dvz);
        iz = hn::Add(iz, diz);
        ++k;
    }
    lanes.Unpack(k, spans);
}

// The texels of perspective pixels from their running values u/z, v/z and
// 1/z, as DrawPerspectiveGroup decides them, and near 0 as well, where many
// rows start (step 8 of texel_products.h): indices into the texture's
// colours where every lane is decided, else -1 in every lane.
template <class DD, class VF = hn::Vec<hn::Rebind<float, DD>>>
HWY_INLINE hn::Vec<hn::Rebind<int32_t, DD>> PerspectiveTexelsOrNone(DD dd, VF uz, VF vz, VF iz) {
    const hn::Rebind<int32_t, DD> di;
    const auto scale = hn::Div(hn::Set(dd, 127.0), hn::PromoteTo(dd, iz));
    hn::Vec<decltype(di)> tu, tv;
    const bool decided =
        DecideTruncations<true>(dd, hn::Mul(hn::PromoteTo(dd, uz), scale), hn::Mul(hn::PromoteTo(dd, vz), scale), tu, tv);
    return decided ? TexelIndices(di, tu, tv) : hn::Set(di, -1);
}

// TFillLoops::firstStartTexels: each row's texel at its left ends, a group
// of rows at a time. Rows that hold no span, and those past the count, take
// 0, 0, 1 (a decided texel that no filler reads).
void FirstStartTexels(TRowSetUpLanes& lanes) {
    const TGroupDoubles dd;
    const hn::Rebind<float, TGroupDoubles> df;
    constexpr size_t kLanes = hn::MaxLanes(dd);
    static_assert(kSetUpRows % kLanes == 0);
    alignas(64) float uz[kSetUpRows], vz[kSetUpRows], iz[kSetUpRows];
    for (int r = 0; r < kSetUpRows; ++r) {
        const bool held = r < lanes.count && HoldsSpan(lanes.rows[r]);
        uz[r] = held ? lanes.rows[r].LeftUZ : 0.0f;
        vz[r] = held ? lanes.rows[r].LeftVZ : 0.0f;
        iz[r] = held ? lanes.rows[r].LeftIZ : 1.0f;
    }
    for (size_t b = 0; b < static_cast<size_t>(lanes.count); b += kLanes) {
        const auto texels = PerspectiveTexelsOrNone(dd, hn::Load(df, uz + b), hn::Load(df, vz + b), hn::Load(df, iz + b));
        hn::Store(hn::ConvertTo(df, texels), df, lanes.values[0] + b);  // below 2^14: exact
    }
}

#if HWY_TARGET != HWY_WASM

// The binade of a value a >= 0 (a sign bit aside) and the first addition of
// the step d' to it, for the closed forms below: L, H, u and the increment
// D = (a + d') - a as steps 2 and 3 of RepeatAddLanes take them; true in
// the lanes where those steps hold.
template <class DF, class V = hn::Vec<DF>>
HWY_INLINE hn::Mask<DF> BinadeStep(DF df, V a, V dAway, V& low, V& high, V& unit, V& increment) {
    const hn::RebindToSigned<DF> di;
    low = hn::BitCast(df, hn::And(hn::BitCast(di, a), hn::Set(di, static_cast<int32_t>(0xff800000u))));
    high = hn::Min(hn::Add(low, low), hn::Set(df, 0x1p127f));
    unit = hn::Mul(low, hn::Set(df, 0x1p-23f));
    const auto s1 = hn::Add(a, dAway);
    increment = hn::Sub(s1, a);
    const auto error = hn::Abs(hn::Sub(dAway, increment));
    return hn::And(hn::And(hn::Lt(hn::Max(low, hn::Set(df, 0x1p-125f)), s1), hn::Lt(s1, high)),
                   hn::Lt(hn::Add(error, error), unit));
}

// The running value after `count` more rounded additions of the step, in
// every lane where a closed form proves it: x + count × D for the first
// addition's increment D, as long as every sum stays in x's binade, away
// from its ends and from ties; `proved` marks those lanes (the others are
// anything). count: a whole number >= 1 (N, at most kMostSteppedColumns,
// so an exact float).
// 1. Rounding to nearest, ties to even, commutes with negation, so the
//    values from x with step d are the negated values from -x with step -d:
//    take a = |x| and d' = d, negated where x is negative (both exact: a
//    sign bit), and give the result x's sign back (no value below is 0).
// 2. L: a's exponent bits alone, with its sign bit (so that a negative a,
//    which RepeatAddLanesAcross may reach, has L < 0); L' = max(L, 2^-125)
//    and H = min(2L, 2^127). Where L' < s1 < H for the first addition
//    s1 = a + d', L' < H, so L >= 2^-125 (else H = 2L <= 2^-125 = L') and
//    2L <= 2^127 (else H = 2^127 = L = L'): L = 2^E is a normal power of
//    two, a lies in [L, 2L), and every float in [L, 2L] is a multiple of
//    u = 2^(E-23) (exact: L × 2^-23); no other float lies there. NaN and
//    infinities fail these comparisons, and so does a zero or subnormal a
//    (L = 0, H = 0).
// 3. D = s1 - a is exact (Sterbenz: both lie in [L, 2L)), a multiple of u.
//    Step 2 implies |d'| <= a (d' > a would give a + d' > 2L, so s1 >= 2L,
//    and d' < -a a sum below 0), so Fast2Sum makes e = d' - D exact as
//    well: the error a + d' - s1 of the first addition. Where 2|e| < u (no
//    tie):
// 4. For k >= 0, let x_k = a + k D, a multiple of u, and suppose
//    L < x_k + D < 2L, so x_k + D lies in [L + u, 2L - u]. Then x_k + d' =
//    (x_k + D) + e lies within u/2 of x_k + D, inside (L + u/2, 2L - u/2):
//    every other multiple of u is more than u/2 from it, and every float
//    outside [L, 2L] is farther than L or 2L, so the rounded sum is
//    x_k + D = x_(k+1), no tie possible. From x_0 = a, induction gives the
//    loop's value x_k after k additions for every k <= count, as long as
//    a + j D lies in (L, 2L) for j = 1 .. count: j D is linear in j, so the
//    ends j = 1 (s1) and j = count suffice.
// 5. xn = a + fl(count × D). Where |count × D| < L, count × D is a
//    multiple of u below 2^23 u, a float, so the product is exact, and
//    where a + count D lies in (L, 2L) it is a multiple of u there, a
//    float, so the sum is exact too: xn = x_count. Where |count × D| >= L,
//    the rounded product is at least L in magnitude as well (rounding is
//    monotone and ±L are floats): for D > 0 the sum is at least a + L >= 2L,
//    for D < 0 at most a - L < L, and rounded (monotone, L and 2L floats)
//    it is >= 2L or <= L. So wherever L < xn < 2L, xn is x_count.
// None of this raises: a lane that fails any test is left to the additions
// one by one (or RepeatAddLanesAcross).
template <class DF>
HWY_INLINE hn::Vec<DF> RepeatAddLanes(DF df, hn::Vec<DF> x, hn::Vec<DF> d, hn::Vec<DF> count, hn::Mask<DF>& proved) {
    const hn::RebindToSigned<DF> di;
    const auto sign = hn::And(hn::BitCast(di, x), hn::Set(di, std::numeric_limits<int32_t>::min()));
    const auto dAway = hn::BitCast(df, hn::Xor(hn::BitCast(di, d), sign));
    const auto a = hn::Abs(x);
    hn::Vec<DF> low, high, unit, increment;
    const auto inBinade = BinadeStep(df, a, dAway, low, high, unit, increment);
    const auto xn = hn::Add(a, hn::Mul(count, increment));
    proved = hn::And(inBinade, hn::And(hn::Lt(low, xn), hn::Lt(xn, high)));
    return hn::BitCast(df, hn::Xor(hn::BitCast(di, xn), sign));
}

// The same across binades: where the sums leave x's binade, the addition
// that leaves it is a real one, and the additions after it are again taken
// at once in the binade reached, up to kPieces binades (a piece each), in
// every lane where each piece's closed form proves them.
// 6. In a piece from a (steps 2 and 3 holding), the sums only grow where
//    D > 0 (x_k + D > L always) and only fall where D < 0 (x_k + D < 2L
//    always). With the room R u = 2L - a (D > 0) or a - L (D < 0), R and
//    c = |D| / u whole numbers, 1 <= c < R <= 2^23 (s1 lies inside), step
//    4 holds for every k < T, T = floor((R - 1) / c) the most uniform
//    steps: a + (k + 1) D inside means (k + 1) c < R. (R - 1) u and c u =
//    |D| are exact floats, and T is their float quotient truncated: the
//    quotient (R - 1) / c is an integer K, or lies at least 1 / c below
//    K + 1 for its integer part K, while one rounding moves it by at most
//    (R / c) 2^-24 < 1 / c. For D = 0 (|d'| < u/2) every addition gives a
//    itself: T is unbounded.
// 7. With t = min(T, left) uniform steps (left: the additions still to
//    make), t c <= R - 1 < 2^23, so t × D is exact, and a + t D, a multiple
//    of u inside (L, 2L), too: x_t. Where left <= T that is the result.
//    Else the next addition leaves the binade (or lands on its end): the
//    real rounded addition a' = x_t + d', the loop's own, and left - t - 1
//    additions from a', the next piece (its tests its own; a' <= 0 fails
//    them).
template <int kPieces, class DF>
HWY_INLINE hn::Vec<DF> RepeatAddLanesAcross(DF df, hn::Vec<DF> x, hn::Vec<DF> d, hn::Vec<DF> count,
                                            hn::Mask<DF>& proved) {
    const hn::RebindToSigned<DF> di;
    const auto sign = hn::And(hn::BitCast(di, x), hn::Set(di, std::numeric_limits<int32_t>::min()));
    const auto dAway = hn::BitCast(df, hn::Xor(hn::BitCast(di, d), sign));
    const auto zero = hn::Zero(df);
    auto a = hn::Abs(x);
    auto left = count;
    proved = hn::Lt(zero, zero);
    auto failed = proved;
    for (int piece = 0; piece < kPieces; ++piece) {
        hn::Vec<DF> low, high, unit, increment;
        failed = hn::Or(failed, hn::AndNot(proved, hn::Not(BinadeStep(df, a, dAway, low, high, unit, increment))));
        const auto room = hn::IfThenElse(hn::Lt(zero, increment), hn::Sub(high, a), hn::Sub(a, low));
        const auto most = hn::Trunc(hn::Div(hn::Sub(room, unit), hn::Abs(increment)));
        const auto last = hn::Or(hn::Le(left, most), hn::Eq(increment, zero));
        const auto t = hn::IfThenElse(last, left, most);
        const auto stepped = hn::Add(a, hn::Mul(t, increment));
        const auto walking = hn::Not(hn::Or(proved, failed));
        a = hn::IfThenElse(walking, hn::IfThenElse(last, stepped, hn::Add(stepped, dAway)), a);
        left = hn::IfThenElse(walking, hn::Sub(left, hn::Add(t, hn::Set(df, 1.0f))), left);
        proved = hn::Or(proved, hn::And(walking, last));
        if (hn::AllTrue(df, hn::Or(proved, failed))) break;
    }
    return hn::BitCast(df, hn::Xor(hn::BitCast(di, a), sign));
}

// The shortest span whose starts the span-start loop tries to reach by
// RepeatAddLanes: for shorter ones its tests take about as long as the N
// additions they would spare.
inline constexpr int64_t kClosedFormColumns = 32;

// The most binades RepeatAddLanesAcross follows a lane through. Where the
// frame lies inside a span of 1024 columns, every row's u/z crosses a binade
// between the span's start and its end: across them, the full-frame pass
// at N = 1024 took 50 µs against 54 by the walk (AVX-512, the pass bench);
// two binades measured as three.
inline constexpr int kClosedFormPieces = 3;

// x and y after `counts` more rounded additions of their steps, each lane
// its own count (0 to kMostSteppedColumns, an exact float; with 0, t = 0 in
// step 7 of RepeatAddLanesAcross, and the walk makes no addition): by the
// closed form across binades where every lane of both has it, else by the
// walk over binades. Not inlined: in the group loop, which takes it once a
// span at most, its code inline made the pass at N = 16 a tenth slower with
// AVX2 (the pass bench, default view: 36 against 33 µs), though N = 16
// never takes it.
template <class DF, class V = hn::Vec<DF>, class VI = hn::Vec<hn::RebindToSigned<DF>>>
HWY_NOINLINE void RepeatAddPairExactly(DF df, V& x, V dx, V& y, V dy, VI counts) {
    hn::Mask<DF> px, py;
    const auto n = hn::ConvertTo(df, counts);  // exact: below 2^24
    const auto xN = RepeatAddLanesAcross<kClosedFormPieces>(df, x, dx, n, px);
    const auto yN = RepeatAddLanesAcross<kClosedFormPieces>(df, y, dy, n, py);
    if (hn::AllTrue(df, hn::And(px, py))) {
        x = xN;
        y = yN;
        return;
    }
    x = RepeatAddLanesExactly(df, x, dx, counts);
    y = RepeatAddLanesExactly(df, y, dy, counts);
}

// The shortest spans whose running values the span-start loop carries from
// start to start by the walk over binades (RepeatAddLanesExactly) where the
// closed form fails, and the fewest columns left of the frame the group loop
// steps over by it: below these, the additions one by one measured as quick
// or quicker (the pass bench at span lengths 256, 512 and 1024).
inline constexpr int64_t kWalkedStartColumns = 256;
inline constexpr int64_t kWalkedSkippedColumns = 64;

// StoredDifferenceTimes(right, left, r) (set_up_formulas.h) for r = 2^-k,
// the reciprocal of a span length that is a power of two, in every lane
// where one float subtraction and one float product give it; NaN in the
// others (the formula decides there). For D = right - left, exactly:
// 1. r is exact: StoredReciprocal(2^k) is 2^-k, a float. The formula rounds
//    D to 64 significant bits, D1 (the 64-bit type's range holds every
//    difference of floats), multiplies by r exactly (a power of two, far
//    inside that range) and rounds D1 × 2^-k to float.
// 2. The float subtraction gives fl(D1) (the float nearest D1): a sum
//    rounded to 64 bits and then to 24 is rounded once, as 64 >= 2 × 24 + 2
//    makes the double rounding innocuous (AddStored rests on the same).
// 3. Let y = D1 × 2^-k and p the computed fl(fl(D1) × 2^-k). Where |y| <
//    2^-126, |fl(D1)| <= 2^(k-126) (rounding is monotone, 2^(k-126) is a
//    float), so |p| <= 2^-126: a lane with |p| >= 2^-125 has |y| >= 2^-126.
//    There y and D1 both lie where the floats are normal, and scaling by
//    2^-k maps the floats around D1 onto the floats around y, so fl(y) =
//    fl(D1) × 2^-k, a float (the product is exact): p, finite where p is.
// 4. Where right == left, D = 0 and both give the zero of IEEE subtraction
//    (+0, or -0 for -0 - +0) times r: the same zero.
// Elsewhere (a product near or below the subnormals, infinities, NaN
// operands, which fail every comparison) the lane is NaN.
template <class DF>
HWY_INLINE hn::Vec<DF> PowerOfTwoStepsOrNaN(DF df, hn::Vec<DF> right, hn::Vec<DF> left, hn::Vec<DF> r) {
    const auto p = hn::Mul(hn::Sub(right, left), r);
    const auto magnitude = hn::Abs(p);
    const auto normal = hn::And(hn::Ge(magnitude, hn::Set(df, 0x1p-125f)),
                                hn::Lt(magnitude, hn::Set(df, std::numeric_limits<float>::infinity())));
    return hn::IfThenElse(hn::Or(normal, hn::Eq(right, left)), p, hn::Set(df, std::numeric_limits<float>::quiet_NaN()));
}

// What DrawSpanStarts works out at every span start, from the running
// values there: as many rows at a time as one register of floats holds, up
// to sixteen (AVX-512: sixteen, eight doubles a half; AVX2: eight).
// The wider vectors took a twentieth off the pass at N = 16 (AVX-512, the
// pass bench: 32 against 30 µs on the default view, 73 against 67 on the
// full frame). The running values are stepped two vectors at a time
// (DrawSpanStarts).
void DecideSpanStarts(TSpanStartLanes& lanes) {
    const hn::CappedTag<float, 16> df;
    const hn::Half<decltype(df)> dh;
    const hn::Rebind<double, decltype(dh)> dd;
    const hn::Rebind<int32_t, decltype(dd)> di;
    constexpr size_t kLanes = hn::MaxLanes(df), kHalf = hn::MaxLanes(dh);
    const size_t rows = static_cast<size_t>(lanes.rows);  // a multiple of kLanes
    const auto r = hn::Set(dd, double{lanes.reciprocal});
    const auto rF = hn::Set(df, lanes.reciprocal);
    const bool powerOfTwo = std::has_single_bit(static_cast<uint64_t>(lanes.length));
    for (int64_t j = 0; j < lanes.starts; ++j) {
        bool stepsUndecided = false;  // of the spans from start j - 1
        for (size_t h = 0; h < rows; h += kLanes) {
            const size_t at = lanes.At(j, h);
            const auto uz = hn::LoadU(df, lanes.running[0] + at), vz = hn::LoadU(df, lanes.running[1] + at),
                       iz = hn::LoadU(df, lanes.running[2] + at);
            // The texel in doubles, each half of the rows in turn.
            for (size_t half = 0; half < 2; ++half) {
                const auto izH = half == 0 ? hn::LowerHalf(dh, iz) : hn::UpperHalf(dh, iz);
                const auto uzH = half == 0 ? hn::LowerHalf(dh, uz) : hn::UpperHalf(dh, uz);
                const auto vzH = half == 0 ? hn::LowerHalf(dh, vz) : hn::UpperHalf(dh, vz);
                hn::StoreU(PerspectiveTexelsOrNone(dd, uzH, vzH, izH), di, lanes.texels + at + half * kHalf);
            }
            const auto u = StoredQuotientsOrNaN(df, uz, iz);
            const auto v = StoredQuotientsOrNaN(df, vz, iz);
            hn::StoreU(u, df, lanes.quotients[0] + at);
            hn::StoreU(v, df, lanes.quotients[1] + at);
            if (j == 0) continue;
            // The span from start j - 1 to here: (uR - uL) × r, NaN where an end is.
            const size_t before = lanes.At(j - 1, h);
            const auto uL = hn::LoadU(df, lanes.quotients[0] + before);
            const auto vL = hn::LoadU(df, lanes.quotients[1] + before);
            hn::Vec<decltype(df)> du, dv;
            if (powerOfTwo) {
                du = PowerOfTwoStepsOrNaN(df, u, uL, rF);
                dv = PowerOfTwoStepsOrNaN(df, v, vL, rF);
            } else {
                const auto stepsOf = [&](hn::Vec<decltype(df)> right, hn::Vec<decltype(df)> left) HWY_ATTR {
                    const auto low = StoredFloatsOrNaN(
                        dd, hn::Mul(hn::Sub(hn::PromoteTo(dd, hn::LowerHalf(dh, right)), hn::PromoteTo(dd, hn::LowerHalf(dh, left))), r));
                    const auto high = StoredFloatsOrNaN(
                        dd, hn::Mul(hn::Sub(hn::PromoteTo(dd, hn::UpperHalf(dh, right)), hn::PromoteTo(dd, hn::UpperHalf(dh, left))), r));
                    return hn::Combine(df, high, low);
                };
                du = stepsOf(u, uL);
                dv = stepsOf(v, vL);
            }
            hn::StoreU(du, df, lanes.spanSteps[0] + before);
            hn::StoreU(dv, df, lanes.spanSteps[1] + before);
            stepsUndecided |= !hn::AllFalse(df, hn::Or(hn::IsNaN(du), hn::IsNaN(dv)));
        }
        if (j > 0) lanes.undecidedSteps[j - 1] = stepsUndecided;
    }
}

// The span starts of rows side by side (span_starts.h), float vectors of rows
// at a time. First the running values: from each start to the next, N
// additions, the same rounded float additions as every column of the
// perspective filler, or their closed form (RepeatAddLanes) where every lane
// has it; for long spans, each coordinate by the closed form across a few
// binades (RepeatAddLanesAcross) where all its lanes have it, else by the
// walk over binades (RepeatAddLanesExactly), which gives the same floats in a
// few turns however long the span; two vectors of rows at once, so that each
// addition's wait for the one before it is spent on the other's. Then at
// every start (DecideSpanStarts), a vector of rows at a time: the texel as
// DrawPerspectiveGroup decides it, in doubles half a vector at a time, and
// near 0 as well, where many rows start (all lanes of a half or none); the
// two quotients StoredQuotient takes, by float divisions
// (StoredQuotientsOrNaN); and the steps of the full span that ends there, in
// floats where N is a power of two (every length the page offers), else in
// doubles.
template <class DF>
void StepSpanStarts(DF df, TSpanStartLanes& lanes) {
    constexpr size_t kLanes = hn::MaxLanes(df);
    const size_t rows = static_cast<size_t>(lanes.rows);  // a multiple of 2 kLanes
    const int64_t n = lanes.length;
    const auto count = hn::Set(df, static_cast<float>(n));
    const bool walked = n >= kWalkedStartColumns;
    const bool closedForm = n >= kClosedFormColumns;
    for (size_t b = 0; b < rows; b += 2 * kLanes) {
        bool tryClosed = closedForm;
        const size_t c = b + kLanes;
        auto uz = hn::LoadU(df, lanes.values[0] + b), vz = hn::LoadU(df, lanes.values[1] + b),
             iz = hn::LoadU(df, lanes.values[2] + b);
        auto uzc = hn::LoadU(df, lanes.values[0] + c), vzc = hn::LoadU(df, lanes.values[1] + c),
             izc = hn::LoadU(df, lanes.values[2] + c);
        const auto duz = hn::LoadU(df, lanes.steps[0] + b), dvz = hn::LoadU(df, lanes.steps[1] + b),
                   diz = hn::LoadU(df, lanes.steps[2] + b);
        const auto duzc = hn::LoadU(df, lanes.steps[0] + c), dvzc = hn::LoadU(df, lanes.steps[1] + c),
                   dizc = hn::LoadU(df, lanes.steps[2] + c);
        for (int64_t j = 0;; ++j) {
            const size_t at = lanes.At(j, 0);
            hn::StoreU(uz, df, lanes.running[0] + at + b);
            hn::StoreU(vz, df, lanes.running[1] + at + b);
            hn::StoreU(iz, df, lanes.running[2] + at + b);
            hn::StoreU(uzc, df, lanes.running[0] + at + c);
            hn::StoreU(vzc, df, lanes.running[1] + at + c);
            hn::StoreU(izc, df, lanes.running[2] + at + c);
            if (j + 1 == lanes.starts) break;
            // Long spans: each coordinate's pair of vectors by the closed
            // form across binades where all its lanes have it, else by the
            // walk over binades.
            if (walked) {
                const auto counts = hn::Set(hn::RebindToSigned<DF>(), static_cast<int32_t>(n));
                RepeatAddPairExactly(df, uz, duz, uzc, duzc, counts);
                RepeatAddPairExactly(df, vz, dvz, vzc, dvzc, counts);
                RepeatAddPairExactly(df, iz, diz, izc, dizc, counts);
                continue;
            }
            // Else the closed form in one binade where every lane has it,
            // else N additions. Rows whose values cross a binade (near 0
            // they do at almost every start) fail its tests: after a failure
            // the next start goes to the additions straight away.
            if (tryClosed) {
                hn::Mask<decltype(df)> p0, p1, p2, p3, p4, p5;
                const auto uzN = RepeatAddLanes(df, uz, duz, count, p0), vzN = RepeatAddLanes(df, vz, dvz, count, p1),
                           izN = RepeatAddLanes(df, iz, diz, count, p2),
                           uzcN = RepeatAddLanes(df, uzc, duzc, count, p3),
                           vzcN = RepeatAddLanes(df, vzc, dvzc, count, p4),
                           izcN = RepeatAddLanes(df, izc, dizc, count, p5);
                if (hn::AllTrue(df, hn::And(hn::And(hn::And(p0, p1), hn::And(p2, p3)), hn::And(p4, p5)))) {
                    uz = uzN;
                    vz = vzN;
                    iz = izN;
                    uzc = uzcN;
                    vzc = vzcN;
                    izc = izcN;
                    continue;
                }
            }
            tryClosed = !tryClosed && closedForm;
            for (int64_t k = 0; k < n; ++k) {
                uz = hn::Add(uz, duz);
                vz = hn::Add(vz, dvz);
                iz = hn::Add(iz, diz);
                uzc = hn::Add(uzc, duzc);
                vzc = hn::Add(vzc, dvzc);
                izc = hn::Add(izc, dizc);
            }
        }
    }
}

// The rows in two vectors as wide as they fill: of sixteen floats for 32
// rows with AVX-512, else of up to eight.
void DrawSpanStarts(TSpanStartLanes& lanes) {
    const hn::CappedTag<float, kMaxStartRows / 2> wide;
    if (static_cast<size_t>(lanes.rows) % (2 * hn::MaxLanes(wide)) == 0) {
        StepSpanStarts(wide, lanes);
    } else {
        StepSpanStarts(hn::CappedTag<float, 8>(), lanes);
    }
    DecideSpanStarts(lanes);
}

// StaysBelow (float_steps.h) in every lane, for a span's first values and
// steps: the same double operations in the same order, NaN and infinities
// failing the comparison as they do there. Change the two together.
template <class DD>
HWY_INLINE hn::Mask<DD> StaysBelowLanes(DD dd, hn::Vec<hn::Rebind<float, DD>> start,
                                        hn::Vec<hn::Rebind<float, DD>> step, double steps, double bound) {
    const auto sum = hn::Add(hn::Abs(hn::PromoteTo(dd, start)), hn::Mul(hn::Set(dd, steps), hn::Abs(hn::PromoteTo(dd, step))));
    return hn::Lt(hn::Mul(sum, hn::Set(dd, 1.001)), hn::Set(dd, bound));
}

// The N - 1 affine columns of a whole span (DrawSpanStartGroup) for N a
// power of two up to 64, kColumns = N - 1 known to the compiler, so that
// the count of turns, and of columns in each, is fixed. With eight rows a
// turn takes up to 16 columns: at N = 16 that is one counted run of fifteen
// where the loop took three turns of four and a rest of three, and the
// pass took about a tenth longer (AVX-512, the pass bench: 37 against 33 µs
// on the default view, 84 against 70 on the full frame). With four rows the
// longer turns were slower (35 against 34, 82 against 78 µs); turns of four
// with the count fixed measured as the loop did.
template <int64_t kColumns, size_t kRows, class VF>
HWY_INLINE void DrawWholeSpanColumns(VF& u, VF& v, VF du, VF dv, const TColor* texels, TColor* const (&rows)[kRows]) {
    constexpr int64_t kTurn = kRows == 8 ? 16 : 4;
    DrawAffineGroupColumns<(kColumns < kTurn ? kColumns : kTurn)>(u, v, du, dv, texels, rows, 0, kColumns);
}

// The affine columns 0 .. n - 2 of a whole span of length n: in a run of
// fixed length where n is one of those, else by the loop's turns of four.
template <size_t kRows, class VF>
HWY_INLINE void DrawWholeSpanColumns(int64_t n, VF& u, VF& v, VF du, VF dv, const TColor* texels,
                                     TColor* const (&rows)[kRows]) {
    switch (n) {
        case 2: return DrawWholeSpanColumns<1>(u, v, du, dv, texels, rows);
        case 4: return DrawWholeSpanColumns<3>(u, v, du, dv, texels, rows);
        case 8: return DrawWholeSpanColumns<7>(u, v, du, dv, texels, rows);
        case 16: return DrawWholeSpanColumns<15>(u, v, du, dv, texels, rows);
        case 32: return DrawWholeSpanColumns<31>(u, v, du, dv, texels, rows);
        case 64: return DrawWholeSpanColumns<63>(u, v, du, dv, texels, rows);
        default: return DrawAffineGroupColumns<4>(u, v, du, dv, texels, rows, 0, n - 1);
    }
}

// The spans of the rows of a group (span_starts.h), span after span: each
// span start's pixel from its texel, then the span's affine columns from
// its set-up as the subdivided filler sets it up, for the columns
// DrawAffineGroup draws. Row r's spans are 0 .. to[r] - 1.
// Most spans are whole in the frame in every lane and none is a row's last:
// those take the short way, with nothing to work out lane by lane. In any
// other span j (cut by the frame's edges, or a row's last), each lane
// starts at its own first affine column in the frame, its u and v carried
// over its columns left of the frame (the same rounded additions
// SkipColumns carries out at once), and as many columns as every lane has
// from there are walked side by side; a lane without span j in the frame
// draws into its scratch columns. Each row then draws the columns of its
// span beyond those on its own, from its u and v (the same rounded
// additions, one column after another). A row stops (its `to`
// lowered) at the first span where its set-up is undecided, its start's
// texel would raise, or its affine sums fail the bound (the filler's
// SumsStayBelow, here over all N - 1 additions, which covers the columns
// the filler checks): the filler draws that span and the rest of the row,
// raising what they raise; the other rows go on.
void DrawSpanStartGroup(TSpanStartGroup& group) {
    const TGroupFloats df;
    const TGroupDoubles dd;
    const hn::Rebind<int32_t, TGroupDoubles> di;
    constexpr size_t kRows = hn::MaxLanes(dd);
    const TSpanStartLanes& lanes = *group.lanes;
    const TColor* texels = &(*group.texture)[0][0];
    const int64_t n = lanes.length;
    const double additions = static_cast<double>(n - 1);
    alignas(32) float lastLanes[kRows], rightU[kRows], rightV[kRows], rightI[kRows], lengths[kRows];
    for (size_t r = 0; r < kRows; ++r) {
        lastLanes[r] = static_cast<float>(group.lastSpan[r]);
        rightU[r] = group.rightUZ[r];
        rightV[r] = group.rightVZ[r];
        rightI[r] = group.rightIZ[r];
        lengths[r] = static_cast<float>(group.lastLength[r]);  // below N, a float
    }
    const auto lastF = hn::LoadU(df, lastLanes);
    // The last span's set-up from the row's right ends: uR, vR and 1 / L as
    // StoredQuotient and StoredReciprocal store them, NaN where undecided
    // (StoredReciprocal(L) is StoredQuotient(1, L) for a float L).
    const auto rightIZ = hn::LoadU(df, rightI);
    const auto uRight = hn::PromoteTo(dd, StoredQuotientsOrNaN(df, hn::LoadU(df, rightU), rightIZ));
    const auto vRight = hn::PromoteTo(dd, StoredQuotientsOrNaN(df, hn::LoadU(df, rightV), rightIZ));
    const auto rLast = hn::PromoteTo(dd, StoredQuotientsOrNaN(df, hn::Set(df, 1.0f), hn::LoadU(df, lengths)));
    // The whole spans: every lane has span j for bodyLo <= j < bodyHi, from
    // its start to its last column in the frame, and none is the row's last.
    int64_t bodyLo = 0, bodyHi = std::numeric_limits<int64_t>::max();
    for (size_t r = 0; r < kRows; ++r) {
        const int64_t s0 = group.firstStart[r];
        bodyLo = std::max(bodyLo, s0 >= 0 ? 0 : (n - 1 - s0) / n);  // the first start at or right of column 0
        // Spans j with s0 + (j + 1) n - 1 <= frameLast (where frameLast < s0, none: no row has span 0 then).
        const int64_t inFrame = group.frameLast[r] >= s0 ? (group.frameLast[r] - s0 + 1) / n : 0;
        bodyHi = std::min({bodyHi, group.to[r], inFrame, group.lastSpan[r] >= 0 ? group.lastSpan[r] : inFrame});
    }
    // The rows' spans still to draw: span j of the rows with to > j.
    int64_t to = 0;
    alignas(64) double toLanes[kRows];
    const auto stopAt = [&](size_t r, int64_t j) {
        group.to[r] = j;
        bodyHi = std::min(bodyHi, j);
        to = 0;
        for (size_t p = 0; p < kRows; ++p) {
            to = std::max(to, group.to[p]);
            toLanes[p] = static_cast<double>(group.to[p]);
        }
    };
    stopAt(0, group.to[0]);
    for (int64_t j = 0; j < to;) {
        const size_t at = lanes.At(j, static_cast<size_t>(group.lane));
        const bool whole = j >= bodyLo && j < bodyHi;
        // Each lane's columns k = lo .. hi of the span (k = 0 its start) in
        // the frame. Whole spans: every lane's columns 1 .. N - 1, column k
        // of lane r at rows[r][k - 1]. Any other: each lane's affine columns
        // first .. hi in the frame (first = max(lo, 1)), a lane's column
        // first + i at rows[r][i]: the first `common` of them side by side,
        // each lane's own u and v carried there over its columns left of the
        // frame, and the rest of each row alone; a lane without span j (or
        // none in the frame) draws into its scratch columns.
        TColor* rows[kRows];
        int64_t lo[kRows], hi[kRows], first[kRows];
        int64_t common = n - 1;
        int32_t mostSkipped = 0;
        bool anyStart = true;
        auto startMask = hn::Set(di, -1);
        auto idle = hn::Lt(hn::Zero(dd), hn::Zero(dd));
        alignas(32) int32_t skipped[kRows];
        TColor* startPixels[kRows];
        if (whole) {
            for (size_t r = 0; r < kRows; ++r) rows[r] = group.pixels[r] + (group.firstStart[r] + j * n + 1);
        } else {
            alignas(32) int32_t startMasks[kRows];
            anyStart = false;
            bool anyDrawing = false;
            for (size_t r = 0; r < kRows; ++r) {
                const int64_t s = group.firstStart[r] + j * n;
                lo[r] = n;
                hi[r] = -1;
                if (j < group.to[r]) {
                    lo[r] = std::max<int64_t>(0, -s);
                    hi[r] = std::min(n - 1, group.frameLast[r] - s);
                }
                first[r] = std::max<int64_t>(lo[r], 1);
                const bool drawing = first[r] <= hi[r];
                if (drawing) common = std::min(common, hi[r] - first[r] + 1);
                anyDrawing = anyDrawing || drawing;
                rows[r] = drawing ? group.pixels[r] + (s + first[r]) : group.scratch + r * n;
                skipped[r] = drawing ? static_cast<int32_t>(first[r] - 1) : 0;  // additions after column 1
                mostSkipped = std::max(mostSkipped, skipped[r]);
                const bool start = lo[r] == 0 && hi[r] >= 0;
                startMasks[r] = start ? -1 : 0;
                startPixels[r] = start ? group.pixels[r] + s : group.scratch + r * n;
                anyStart = anyStart || start;
            }
            if (!anyDrawing) common = 0;
            startMask = hn::Load(di, startMasks);
            idle = hn::Not(hn::Lt(hn::Set(dd, static_cast<double>(j)), hn::LoadU(dd, toLanes)));
        }
        const auto uL = hn::LoadU(df, lanes.quotients[0] + at), vL = hn::LoadU(df, lanes.quotients[1] + at);
        // A full span's steps were given; the last span's: StoredDifferenceTimes(uR, uL, 1 / L).
        auto du = hn::LoadU(df, lanes.spanSteps[0] + at), dv = hn::LoadU(df, lanes.spanSteps[1] + at);
        if (!whole) {
            const auto last = hn::Eq(hn::Set(df, static_cast<float>(j)), lastF);
            if (!hn::AllFalse(df, last)) {
                du = hn::IfThenElse(last, StoredFloatsOrNaN(dd, hn::Mul(hn::Sub(uRight, hn::PromoteTo(dd, uL)), rLast)), du);
                dv = hn::IfThenElse(last, StoredFloatsOrNaN(dd, hn::Mul(hn::Sub(vRight, hn::PromoteTo(dd, vL)), rLast)), dv);
            }
        }
        // The first affine column's u and v: AddStored(uL, du), whose overflow the bound rules out.
        auto u = hn::Add(uL, du);
        auto v = hn::Add(vL, dv);
        const auto ready = hn::And(StaysBelowLanes(dd, u, du, additions, group.affineBound),
                                   StaysBelowLanes(dd, v, dv, additions, group.affineBound));
        const auto drawn = hn::Or(idle, ready);
        if (!hn::AllTrue(dd, drawn)) [[unlikely]] {
            // Those rows stop here, and the span is walked again without them.
            alignas(64) double flags[kRows];
            hn::StoreU(hn::IfThenElseZero(drawn, hn::Set(dd, 1.0)), dd, flags);
            for (size_t r = 0; r < kRows; ++r)
                if (flags[r] == 0) stopAt(r, j);
            continue;
        }
        // (A texel not drawn, of an idle lane or a start left of the frame, is any index: it reaches only the scratch
        // columns, if any.)
        auto start = hn::And(startMask, hn::LoadU(di, lanes.texels + at));
        if (!hn::AllFalse(di, hn::Lt(start, hn::Zero(di)))) [[unlikely]] {
            // A start's texel left undecided (next to a texel boundary):
            // the column loop's rule, scalar form first, as
            // DrawGroupColumnOneByOne takes it; where the formula would
            // raise, the span is the filler's.
            alignas(32) int32_t indices[kRows];
            hn::Store(start, di, indices);
            bool exact = true;
            for (size_t r = 0; r < kRows; ++r) {
                if (indices[r] >= 0) continue;
                const float uz = lanes.running[0][at + r], vz = lanes.running[1][at + r], iz = lanes.running[2][at + r];
                int32_t tu, tv;
                if (PerspectiveTexelWithoutError(uz, iz, tu) && PerspectiveTexelWithoutError(vz, iz, tv)) {
                    indices[r] = tu * kTextureSize + tv;
                } else {
                    stopAt(r, j);
                    exact = false;
                }
            }
            if (!exact) continue;
            start = hn::Load(di, indices);
        }
        if (whole) {
            StoreGroupColumn(di, start, texels, rows, -1);
            DrawWholeSpanColumns(n, u, v, du, dv, texels, rows);
            ++j;
            continue;
        }
        if (anyStart) StoreGroupColumn(di, start, texels, startPixels, 0);
        // Columns left of the frame: their additions only, many of them at
        // once by the closed form across binades where every lane has it,
        // else by the walk over binades (a lane's own count, below N <=
        // kMostSteppedColumns). Where the frame lies inside a span of 1024
        // columns, every row skips hundreds: the closed form took the
        // full-frame pass at N = 1024 from 61.5 to 59 µs with AVX2 (the pass
        // bench, medians of three runs), whose groups of four rows skip twice
        // as often as AVX-512's eight.
        if (mostSkipped >= kWalkedSkippedColumns) {
            RepeatAddPairExactly(df, u, du, v, dv, hn::Load(di, skipped));
        } else if (mostSkipped > 0) {
            const auto counts = hn::Load(di, skipped);
            for (int32_t k = 0; k < mostSkipped; ++k) {
                const auto more = hn::RebindMask(df, hn::Lt(hn::Set(di, k), counts));
                u = hn::IfThenElse(more, hn::Add(u, du), u);
                v = hn::IfThenElse(more, hn::Add(v, dv), v);
            }
        }
        DrawAffineGroupColumns<4>(u, v, du, dv, texels, rows, 0, common);
        ++j;
        alignas(32) float uAt[kRows], vAt[kRows], duAt[kRows], dvAt[kRows];
        hn::Store(u, df, uAt);
        hn::Store(v, df, vAt);
        hn::Store(du, df, duAt);
        hn::Store(dv, df, dvAt);
        for (size_t r = 0; r < kRows; ++r) {
            if (first[r] + common > hi[r]) continue;  // none left (or no span j - 1 in the frame)
            // The row's own columns past those side by side, from its u and v there.
            const int64_t s = group.firstStart[r] + (j - 1) * n;
            TSpan<2> rest{group.pixels[r], group.texture, s + first[r] + common, s + hi[r], {uAt[r], vAt[r]},
                          {duAt[r], dvAt[r]}};
            DrawAffineColumns<false>(rest);
        }
    }
}

#endif  // HWY_TARGET != HWY_WASM

// The most rows the span-start loop steps side by side: two float vectors,
// sixteen rows at least. AVX-512 steps 32, two vectors of sixteen: six
// chains of additions as wide as its adders, where sixteen rows in one
// vector each made three, each addition waiting for the one before: at the
// default corners, 20000 passes of texmap-render took 0.965 of the time at
// N = 64 and 0.98 at N = 16 (whole-process timings, medians of nine pairs).
// AVX2 is no quicker with 32 (a few per cent slower), and keeps sixteen.
// (Short spans are held kMinStartRows at a time everywhere: TSubdividedRows.)
constexpr int StartRows() {
    return std::max(kMinStartRows, 2 * static_cast<int>(hn::MaxLanes(hn::CappedTag<float, kMaxStartRows / 2>())));
}
static_assert(StartRows() <= kMaxStartRows && StartRows() % kMinStartRows == 0,
              "DrawSpanStarts and DecideSpanStarts walk the rows whole vectors at a time");

const TFillLoops* Loops() {
    constexpr int kRows = static_cast<int>(hn::MaxLanes(TGroupDoubles()));
    static const TFillLoops loops{hwy::TargetName(HWY_TARGET),
                                  {DrawAffineSpan, DrawAffineGroup, kRows},
                                  {DrawPerspectiveSpan, DrawPerspectiveGroup, kRows},
#if HWY_TARGET != HWY_WASM
                                  DrawSpanStarts, DrawSpanStartGroup, AffineSetUps, PerspectiveSetUps, FirstStartTexels,
#else
                                  nullptr, nullptr, AffineSetUps, PerspectiveSetUps, FirstStartTexels,
#endif
                                  StartRows()};
    return &loops;
}

#endif  // HWY_TARGET == HWY_SCALAR

}  // namespace

// Outside the anonymous namespace, for HWY_EXPORT.
const TFillLoops* FillLoops() { return Loops(); }

}  // namespace HWY_NAMESPACE
}  // namespace texmap
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace texmap {

HWY_EXPORT(FillLoops);

const TFillLoops& ProcessorFillLoops() { return *HWY_DYNAMIC_DISPATCH(FillLoops)(); }

TFillLoops RowByRow(const TFillLoops& loops) {
    TFillLoops alone = loops;
    alone.affine.groupRows = 1;
    alone.perspective.groupRows = 1;
    alone.spanStarts = nullptr;
    alone.spanStartGroup = nullptr;
    alone.affineSetUps = nullptr;
    alone.perspectiveSetUps = nullptr;
    alone.firstStartTexels = nullptr;
    return alone;
}

}  // namespace texmap
#endif  // HWY_ONCE
