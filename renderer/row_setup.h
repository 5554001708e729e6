// The fillers' set-up formulas, each written once: the affine filler's row
// ends and steps, the perspective filler's steps, and the quotients and
// truncated texel products every column takes. The fillers draw with them;
// the texel trace (texel_trace.cpp) walks the same columns with them, so a
// trace and a frame cannot disagree. Changing one changes both.
#pragma once

#include <cstdint>

#include "extended.h"
#include "float_error.h"
#include "renderer_state.h"

namespace texmap {

// A true texture coordinate from its running values: (t/z) / (1/z), with a
// 64-bit significand, stored as a float.
inline float StoredQuotient(float tz, float iz) { return StoreFloat(DivideExtended(tz, iz)); }

// The affine step factor 1 / n of a row (or a span) n columns long.
inline float ReciprocalLength(int64_t n) { return StoreFloat(Extended(1) / static_cast<Extended>(n)); }

// The affine step of one coordinate from `from` to `to` with factor r = 1 / n.
inline float AffineStep(float from, float to, float r) { return StoreFloat((Extended{to} - Extended{from}) * r); }

// The affine filler's row: u and v at the left end and their steps.
struct TAffineRowSetup {
    float u, v, du, dv;
};

// In this order: a failing division ends the row before any of its pixels.
inline TAffineRowSetup AffineRowSetup(const TScanLine& row) {
    const float uL = StoredQuotient(row.LeftUZ, row.LeftIZ);
    const float vL = StoredQuotient(row.LeftVZ, row.LeftIZ);
    const float uR = StoredQuotient(row.RightUZ, row.RightIZ);
    const float vR = StoredQuotient(row.RightVZ, row.RightIZ);
    const int64_t n = int64_t{row.XRight} - row.XLeft;  // up to 2^32 - 1
    const float r = ReciprocalLength(n);
    return {uL, vL, AffineStep(uL, uR, r), AffineStep(vL, vR, r)};
}

// The perspective filler's steps of u/z, v/z and 1/z along a row. A division
// by n, not a multiplication by 1/n: the two round differently.
struct TPerspectiveSteps {
    float duz, dvz, diz;
};

inline TPerspectiveSteps PerspectiveRowSteps(const TScanLine& row) {
    const Extended count = static_cast<Extended>(int64_t{row.XRight} - row.XLeft);
    return {StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / count),
            StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / count),
            StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / count)};
}

}  // namespace texmap
