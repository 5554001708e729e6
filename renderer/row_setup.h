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
#include "set_up_formulas.h"

namespace texmap {

// The formulas themselves, each with its exact double path where the
// 64-bit type is the integer one, are in set_up_formulas.h: StoredQuotient
// (a true texture coordinate (t/z) / (1/z)), StoredReciprocal (the affine
// step factor 1 / n of a row or span n columns long) and
// StoredDifferenceTimes / StoredDifferenceOver (a step).
//
// The set-up loops of rows side by side (AffineSetUps and PerspectiveSetUps
// in row_setup_lanes.cpp) evaluate AffineRowSetup's and
// PerspectiveRowSteps's formulas again, in vector lanes: a change to a
// formula here is a change to them.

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
    const float r = StoredReciprocal(n);
    return {uL, vL, StoredDifferenceTimes(uR, uL, r), StoredDifferenceTimes(vR, vL, r)};
}

// The perspective filler's steps of u/z, v/z and 1/z along a row. A division
// by n, not a multiplication by 1/n: the two round differently.
struct TPerspectiveSteps {
    float duz, dvz, diz;
};

inline TPerspectiveSteps PerspectiveRowSteps(const TScanLine& row) {
    const int64_t n = int64_t{row.XRight} - row.XLeft;
    return {StoredDifferenceOver(row.RightUZ, row.LeftUZ, n), StoredDifferenceOver(row.RightVZ, row.LeftVZ, n),
            StoredDifferenceOver(row.RightIZ, row.LeftIZ, n)};
}

}  // namespace texmap
