// The truncated products 127 × t that pick a texel, computed in double where
// that provably truncates to the same integer as the 64-bit formula.
#pragma once

#include <cmath>
#include <cstdint>

#include "float_error.h"
#include "texture.h"

namespace texmap {

// Affine: 127 × u needs at most 24 + 7 significant bits, so the double
// product is exact and truncates as the extended one would.
inline int32_t AffineTexel(float t) { return TexelIndex(TruncToInt32(127.0 * double{t})); }

// Perspective, the formula itself: the quotient and its product with 127
// keep 64 significant bits up to the truncation.
inline int32_t PerspectiveTexelExact(float tz, float iz) {
    return TexelIndex(TruncToInt32(DivideExtended(tz, iz) * 127.0L));
}

// Whether a double estimate p of 127 × tz / iz, made of three double
// roundings (reciprocal, product, × 127), may truncate differently from the
// 64-bit formula. The estimate is within |p| 3.01 × 2^-53 of the exact value
// and the formula within 2.01 × 2^-64 of it (no step can underflow or
// overflow a double: |1 / iz| <= 2^149, |tz| < 2^128), so the two differ by
// less than |p| 2^-51. Truncation changes only at whole numbers: if p is
// more than |p| 2^-50 from the nearest ones on either side, both truncate
// alike. p - trunc(p) is exact (Sterbenz), and 1 - f is inexact only when
// it is above 1/2, far above the bound. Out of range goes the exact way,
// which raises the error.
inline bool NeedsExactProduct(double p) {
    if (!(std::fabs(p) < 2147483647.0)) return true;
    const double f = std::fabs(p - static_cast<double>(static_cast<int64_t>(p)));
    const double margin = std::fabs(p) * 0x1p-50;
    return f <= margin || 1.0 - f <= margin;
}

// Perspective, fast: `reciprocal` is 1.0 / iz in double, shared by the two
// coordinates of a pixel; iz != 0.
inline int32_t PerspectiveTexel(float tz, float iz, double reciprocal) {
    const double p = 127.0 * (double{tz} * reciprocal);
    if (NeedsExactProduct(p)) return PerspectiveTexelExact(tz, iz);
    return TexelIndex(static_cast<int32_t>(p));
}

}  // namespace texmap
