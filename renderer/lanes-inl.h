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

// The row set-up loops (row_setup_lanes.cpp; not on the scalar target).
void AffineSetUps(TRowSetUpLanes& lanes);
void PerspectiveSetUps(TRowSetUpLanes& lanes);

}  // namespace HWY_NAMESPACE
}  // namespace texmap
HWY_AFTER_NAMESPACE();

#endif  // TEXMAP_RENDERER_LANES_INL_H_
