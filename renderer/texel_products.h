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
// product is exact and truncates as the extended one would.
inline int32_t AffineTexel(float t) { return TexelIndex(TruncToInt32(127.0 * double{t})); }

// The same where 127 × t is known to truncate into 32 bits.
inline int32_t AffineTexelInRange(float t) { return TexelIndex(static_cast<int32_t>(127.0 * double{t})); }

// Perspective, the formula itself: the quotient and its product with 127
// keep 64 significant bits up to the truncation.
inline int32_t PerspectiveTexelExact(float tz, float iz) {
    return TexelIndex(TruncToInt32(DivideExtended(tz, iz) * Extended(127)));
}

// The same where it raises nothing: false, and no index, where it would.
inline bool PerspectiveTexelExactWithoutError(float tz, float iz, int32_t& index) {
    if (iz == 0) return false;
    const Extended product = DivideExtended(tz, iz) * Extended(127);  // iz != 0: raises nothing
    if (!TruncatesIntoInt32(product)) return false;
    index = TexelIndex(static_cast<int32_t>(product));
    return true;
}

// How far either side of a double estimate the 64-bit formula's product may
// lie, with room to spare, and the largest |estimate| left to it; see
// TruncatedEstimate.
inline constexpr double kEstimateMargin = 0x1p-19;
inline constexpr double kEstimateBound = 2147483647.0;

// The truncated product 127 × tz / iz from a double estimate p = tz ×
// (127 / iz), two double roundings, where that is sure to be the 64-bit
// formula's truncation; INT64_MIN where it is not. The estimate is within
// |p| 2.01 × 2^-53 of the exact value and the formula within |p| 2.01 × 2^-64
// of it (no step can underflow or overflow a double: |127 / iz| < 2^156,
// |tz| < 2^128), so below 2^31 the two differ by less than 2^-21.
// Truncation is monotone: if p - 2^-19 and p + 2^-19 (each off by at most
// 2^-23 when rounded) truncate to the same integer, so does everything
// between them, the formula's value included. Only |p| < 2^31 - 1 is
// decided, so both ends truncate into 32 bits without saturating or
// wrapping; NaN (1/z of 0) fails the comparison. The vector loops decide
// by the same margin and bound (DecideTruncations in fill_loops.cpp, which
// with a rounding instruction tests p ± 2^-19 against floor(p - 2^-19)
// instead of truncating twice): change both together.
inline int64_t TruncatedEstimate(double p) {
    constexpr int64_t kUndecided = std::numeric_limits<int64_t>::min();
    if (!(std::fabs(p) < kEstimateBound)) return kUndecided;
    const int32_t low = static_cast<int32_t>(p - kEstimateMargin);
    const int32_t high = static_cast<int32_t>(p + kEstimateMargin);
    return low == high ? low : kUndecided;
}

// The scale 127 / iz of the estimate, shared by the two coordinates of a pixel.
inline double EstimateScale(float iz) { return 127.0 / double{iz}; }

// Perspective, fast: iz != 0 and `scale` is EstimateScale(iz).
inline int32_t PerspectiveTexel(float tz, float iz, double scale) {
    const int64_t k = TruncatedEstimate(double{tz} * scale);
    if (k == std::numeric_limits<int64_t>::min()) [[unlikely]]
        return PerspectiveTexelExact(tz, iz);
    return TexelIndex(static_cast<int32_t>(k));
}

}  // namespace texmap
