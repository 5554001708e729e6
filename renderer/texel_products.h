// The truncated products 127 × t that pick a texel, computed in double where
// that provably truncates to the same integer as the 64-bit formula.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "float_error.h"
#include "texture.h"

namespace texmap {

// Affine: 127 × u needs at most 24 + 7 significant bits, so the double
// product is exact and truncates as the extended one would. The product
// before its low seven bits are taken (what the texel trace reports), and
// the texel index.
inline int32_t AffineProduct(float t) { return TruncToInt32(127.0 * double{t}); }
inline int32_t AffineTexel(float t) { return TexelIndex(AffineProduct(t)); }

// The same where 127 × t is known to truncate into 32 bits.
inline int32_t AffineTexelInRange(float t) { return TexelIndex(static_cast<int32_t>(127.0 * double{t})); }

// Perspective, the formula itself: the quotient and its product with 127
// keep 64 significant bits up to the truncation.
inline int32_t PerspectiveProduct(float tz, float iz) {
    return TruncToInt32(DivideExtended(tz, iz) * Extended(127));
}
inline int32_t PerspectiveTexelExact(float tz, float iz) { return TexelIndex(PerspectiveProduct(tz, iz)); }

// The same where it raises nothing: false, and no index, where it would.
inline bool PerspectiveTexelExactWithoutError(float tz, float iz, int32_t& index) {
    if (iz == 0) return false;
    const Extended product = DivideExtended(tz, iz) * Extended(127);  // iz != 0: raises nothing
    if (!TruncatesIntoInt32(product)) return false;
    index = TexelIndex(static_cast<int32_t>(product));
    return true;
}

// The truncation rule of the perspective texel products, stated once for
// the scalar loops here and the vector loops of fill_loops.cpp: a double
// estimate p = tz × (127 / iz) (two double roundings) decides the 64-bit
// formula's truncation of 127 × tz / iz where |p| < kEstimateBound and all
// of [p - kEstimateMargin, p + kEstimateMargin] truncates alike; anywhere
// else the formula itself is evaluated.
//
// Why (every form below rests on these two steps):
// 1. The estimate is within |p| 2.01 × 2^-53 of the exact value and the
//    formula within |p| 2.01 × 2^-64 of it (no step can underflow or
//    overflow a double: |127 / iz| < 2^156, |tz| < 2^128), so for
//    |p| < 2^31 the formula's value q satisfies |q - p| < 2^31 (2.01 ×
//    2^-53 + 2.01 × 2^-64) < 2^-20.
// 2. Truncation is monotone and changes only at integers: any interval
//    around p that holds q and no integer in its interior truncates q as p.
//
// The scalar form (TruncatedEstimate, and the SSSE3 vector form, which has
// no rounding instruction): p - 2^-19 and p + 2^-19, each off by at most
// 2^-23 when rounded, truncate to the same integer; by step 1 q lies
// between them, by step 2 it truncates alike. Only |p| < 2^31 - 1 is
// decided, so both ends truncate into 32 bits without saturating or
// wrapping; NaN (1/z of 0) fails the comparison.
//
// The rounding form (BetweenIntegers in fill_loops.cpp, for targets with a
// vector floor), for |p| < kEstimateBound < 2^31:
// 3. lo = p - 2^-19 rounded; below 2^31 a rounding is off by at most
//    2^-23, so lo <= p - 2^-19 + 2^-23.
// 4. f = floor(lo) <= lo < p - 2^-20, so f < p and f < q.
// 5. hi = p + (2^-19 - 1) rounded (the constant is exact, the sum below
//    2^31 in magnitude): hi >= p + 2^-19 - 1 - 2^-23.
// 6. If hi < f, then p + 2^-19 - 2^-23 < f + 1, so p < f + 1 and
//    q < p + 2^-20 < f + 1.
// 7. So p and q both lie in (f, f + 1), which holds no integer: q truncates
//    as p does (step 2), and p converts to int32 exactly (|p| < 2^31 - 1).
// 8. Where |p| < 1/2 (a product of 0 among them, where a row starts on an
//    edge of constant u or v), |q| < 1/2 + 2^-20 < 1 by step 1: both
//    truncate to 0. The span-start loop decides these lanes too; the
//    per-column loops do not, where one more test at every column costs
//    more than the one column of a row it would decide.
// NaN fails the comparison. The lanes the two forms decide differ only
// next to whole numbers, where the one that refuses (the rounding form:
// also within 2^-19 of 0) leaves the lane to the scalar form, and that to
// the exact formula (PerspectiveTexelWithoutError): frames do not differ.
//
// Both vector forms first require |pu| + |pv| < kEstimateBound for the two
// coordinates of a pixel (WithinEstimateBound): the rounded sum of two
// magnitudes is at least the larger one, and NaN or an infinity in either
// makes it fail, so both lie within the bound (a lane near the bound in
// both is refused, and decided exactly). In the bound no conversion
// saturates, whatever the target does beyond it.
inline constexpr double kEstimateMargin = 0x1p-19;
inline constexpr double kEstimateBound = 2147483647.0;

// The truncated product 127 × tz / iz from its double estimate p, by the
// scalar form of the rule above; INT64_MIN where the rule does not decide.
inline int64_t TruncatedEstimate(double p) {
    constexpr int64_t kUndecided = std::numeric_limits<int64_t>::min();
    if (!(std::fabs(p) < kEstimateBound)) return kUndecided;
    const int32_t low = static_cast<int32_t>(p - kEstimateMargin);
    const int32_t high = static_cast<int32_t>(p + kEstimateMargin);
    return low == high ? low : kUndecided;
}

// The scale 127 / iz of the estimate, shared by the two coordinates of a pixel.
inline double EstimateScale(float iz) { return 127.0 / double{iz}; }

// Perspective, fast: iz != 0 and `scale` is EstimateScale(iz). The
// truncated product (what the texel trace reports), and the texel index.
inline int32_t PerspectiveProduct(float tz, float iz, double scale) {
    const int64_t k = TruncatedEstimate(double{tz} * scale);
    if (k == std::numeric_limits<int64_t>::min()) [[unlikely]]
        return PerspectiveProduct(tz, iz);
    return static_cast<int32_t>(k);
}
inline int32_t PerspectiveTexel(float tz, float iz, double scale) { return TexelIndex(PerspectiveProduct(tz, iz, scale)); }

// The texel index where it raises nothing, for the pixels a vector loop left
// undecided: the scalar form of the rule first (it decides lanes the
// rounding form refuses, such as a product of 0, where an edge of constant
// u or v starts every row), else the formula; false, and no index, where
// the formula would raise.
inline bool PerspectiveTexelWithoutError(float tz, float iz, int32_t& index) {
    if (iz != 0) {
        const int64_t k = TruncatedEstimate(double{tz} * EstimateScale(iz));
        if (k != std::numeric_limits<int64_t>::min()) [[likely]] {
            index = TexelIndex(static_cast<int32_t>(k));
            return true;
        }
    }
    return PerspectiveTexelExactWithoutError(tz, iz, index);
}

// The two products of one perspective column, as the column loop draws it
// and the texel trace reports it: from the double estimate where 1/z is
// not 0, else from the formula, whose quotient for u raises the column's
// error (braced initialisers are evaluated in order, so u's comes first).
struct TColumnProducts {
    int32_t ku, kv;
};
inline TColumnProducts PerspectiveColumnProducts(float uz, float vz, float iz) {
    if (iz != 0) {
        const double scale = EstimateScale(iz);
        return {PerspectiveProduct(uz, iz, scale), PerspectiveProduct(vz, iz, scale)};
    }
    return {PerspectiveProduct(uz, iz), PerspectiveProduct(vz, iz)};
}

}  // namespace texmap
