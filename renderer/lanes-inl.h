// What the vector loops of several files share, for each target: the
// few double operations Highway lacks on WebAssembly, the vectors of rows
// side by side, and the lanes' test of a set-up formula's double. Included
// once per target by a file that foreach_target.h compiles for each (hence
// the guard, which Highway's toggle reopens for every target).
#if defined(TEXMAP_RENDERER_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TEXMAP_RENDERER_LANES_INL_H_
#undef TEXMAP_RENDERER_LANES_INL_H_
#else
#define TEXMAP_RENDERER_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <limits>

#include "row_setup_lanes.h"
#include "span.h"

HWY_BEFORE_NAMESPACE();

#if HWY_TARGET == HWY_WASM
namespace hwy {
namespace HWY_NAMESPACE {
// Highway 1.0.3's WASM target has double vectors but none of their
// arithmetic (HWY_HAVE_FLOAT64 is 0 there). The loops use these few
// operations; each is one WebAssembly SIMD instruction, which rounds every
// lane as the scalar double operation does.
template <size_t N>
HWY_API Vec128<double, N> Set(Simd<double, N, 0>, double t) {
    return Vec128<double, N>{wasm_f64x2_splat(t)};
}
template <size_t N>
HWY_API Vec128<double, N> operator+(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_add(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> operator-(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_sub(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> operator*(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_mul(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> operator/(Vec128<double, N> a, Vec128<double, N> b) {
    return Vec128<double, N>{wasm_f64x2_div(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> Floor(Vec128<double, N> v) {
    return Vec128<double, N>{wasm_f64x2_floor(v.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> Trunc(Vec128<double, N> v) {
    return Vec128<double, N>{wasm_f64x2_trunc(v.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> Abs(Vec128<double, N> v) {
    return Vec128<double, N>{wasm_f64x2_abs(v.raw)};
}
template <size_t N>
HWY_API Mask128<double, N> operator==(Vec128<double, N> a, Vec128<double, N> b) {
    return Mask128<double, N>{wasm_f64x2_eq(a.raw, b.raw)};
}
template <size_t N>
HWY_API Mask128<double, N> operator>(Vec128<double, N> a, Vec128<double, N> b) {
    return Mask128<double, N>{wasm_f64x2_gt(a.raw, b.raw)};
}
template <size_t N>
HWY_API Vec128<double, N> PromoteTo(Simd<double, N, 0>, Vec128<float, N> v) {
    return Vec128<double, N>{wasm_f64x2_promote_low_f32x4(v.raw)};
}
template <size_t N>
HWY_API Vec128<float, N> DemoteTo(Simd<float, N, 0>, Vec128<double, N> v) {
    return Vec128<float, N>{wasm_f32x4_demote_f64x2_zero(v.raw)};
}
}  // namespace HWY_NAMESPACE
}  // namespace hwy
#endif  // HWY_TARGET == HWY_WASM

namespace texmap {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Rows side by side: one row a lane, as many rows as doubles fit one
// register.
using TGroupDoubles = hn::CappedTag<double, kMaxGroupRows>;

// The lanes' test of a set-up formula's double q (each formula of
// set_up_formulas.h, evaluated in double as its double path evaluates it),
// for the span-start loop and the row set-up loops: q's float in every lane
// where it is provably the float the 64-bit formula stores, NaN in the
// others. Not RoundsAsFormula's test, which takes many more vector
// operations, but one that rests on its steps 1-3:
// 1. There, |Q1 - q| < 2^-51 |q| for the formula's 64-bit value Q1, q and
//    Q1 both normal doubles or both the same zero (step 3).
// 2. lo = q (1 - 2^-49) and hi = q (1 + 2^-49), each rounded once (the
//    factors are exact doubles, no product leaves the normal range), so
//    each is off by at most 2^-53 of itself: for q > 0, lo <= q (1 - 2^-49)
//    (1 + 2^-53) < q (1 - 2^-51) < Q1, and likewise hi > q (1 + 2^-51) >
//    Q1; for q < 0 the mirror image; for q = 0, lo = hi = q = Q1.
// 3. Rounding to a float (to nearest, ties to even) is monotone: where lo
//    and hi round to the same float f, so does every real between them,
//    Q1 among them: f is what the formula stores (both of q's sign, so an
//    equal comparison of floats never meets a +0 and a -0).
// 4. Where f is infinite the formula raises an overflow, and a NaN q (from
//    0 / 0, or a non-finite operand) fails the comparison: both are left
//    undecided, and so is a zero divisor's ±infinity. Nothing is raised.
// Used whatever kSetUpInDouble says (its steps hold for every Extended).
template <class DD>
HWY_INLINE hn::Vec<hn::Rebind<float, DD>> StoredFloatsOrNaN(DD dd, hn::Vec<DD> q) {
    const hn::Rebind<float, DD> df;
    const auto lo = hn::DemoteTo(df, hn::Mul(q, hn::Set(dd, 1.0 - 0x1p-49)));
    const auto hi = hn::DemoteTo(df, hn::Mul(q, hn::Set(dd, 1.0 + 0x1p-49)));
    const auto decided = hn::And(hn::Eq(lo, hi), hn::Lt(hn::Abs(lo), hn::Set(df, std::numeric_limits<float>::infinity())));
    return hn::IfThenElse(decided, lo, hn::Set(df, std::numeric_limits<float>::quiet_NaN()));
}

// StoredQuotient(a, b) (set_up_formulas.h) in every lane where it is a
// finite float, by one float division; NaN in the others (the formula
// raises there, or is left to decide). The same float as the formula's:
// 1. The formula rounds the exact quotient Q = a / b to 64 significant bits,
//    Q1, and then to float; the division rounds Q to float at once. Both
//    round to nearest, ties to even. Where b = 0, an operand is not finite
//    or the float is infinite, the lane is NaN: the formula decides there.
// 2. Every quotient of two finite floats, b != 0, is 0 or lies between
//    2^-277 and 2^277 in magnitude, inside the 64-bit type's normal range:
//    |Q1 - Q| <= 2^-64 |Q|, and Q1 = Q where Q has 64 significant bits.
// 3. A rounding to float changes its result only at the points M halfway
//    between two neighbouring floats (the one above the largest float, past
//    which it overflows, included). Let 2^e be the spacing of the floats
//    around M (e >= -149): M = m 2^(e-1) with m odd and |M| < 2^(e+24), so
//    M has at most 25 significant bits. Where Q = M, Q1 = Q (step 2).
// 4. Where Q != M, write a = A 2^x and b = B 2^y with integers |A|, |B| <
//    2^24. Then Q - M = (a - M b) / b, and a - M b = A 2^x - m B 2^(e-1+y)
//    is a nonzero multiple of 2^min(x, e-1+y):
//    - if x >= e-1+y: |Q - M| >= 2^(e-1+y) / |b| > 2^(e-25). Where |Q| <=
//      2|M| < 2^(e+25), |Q1 - Q| <= 2^(e-39) is less; where |Q| > 2|M|,
//      |Q - M| > |Q| / 2 is more than 2^-64 |Q| as well;
//    - else |Q - M| >= 2^x / |b| > 2^-24 |Q|, since |Q| < 2^(x+24) / |b|.
//    Either way |Q1 - Q| < |Q - M|: Q1 lies on Q's side of M.
// 5. So Q and Q1 lie on the same side of every such point, or both on it:
//    their floats are the same, finite or not. Nothing is raised here.
#if HWY_ARCH_ARM && !HWY_ARCH_ARM_A64
#error "Highway's float division on Armv7 is an approximation; StoredQuotientsOrNaN needs the rounded one"
#endif
template <class DF>
HWY_INLINE hn::Vec<DF> StoredQuotientsOrNaN(DF df, hn::Vec<DF> a, hn::Vec<DF> b) {
    const auto q = hn::Div(a, b);
    const auto finite = hn::Lt(hn::Abs(q), hn::Set(df, std::numeric_limits<float>::infinity()));
    return hn::IfThenElse(finite, q, hn::Set(df, std::numeric_limits<float>::quiet_NaN()));
}

// The row set-up loops (row_setup_lanes.cpp; not on the scalar target).
void AffineSetUps(TRowSetUpLanes& lanes);
void PerspectiveSetUps(TRowSetUpLanes& lanes);

}  // namespace HWY_NAMESPACE
}  // namespace texmap
HWY_AFTER_NAMESPACE();

#endif  // TEXMAP_RENDERER_LANES_INL_H_
