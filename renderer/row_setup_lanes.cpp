// The row set-up loops (row_setup_lanes.h) in Highway's portable vectors,
// built once for every vector target of this build (foreach_target.h
// includes this file again for each); fill_loops.cpp hands them to the
// fillers with the span loops of the same target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "row_setup_lanes.cpp"
#include <hwy/foreach_target.h>  // must come before highway.h

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>

#include "frame_columns.h"
#include "lanes-inl.h"
#include "row_setup_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace texmap {
namespace HWY_NAMESPACE {

#if HWY_TARGET != HWY_SCALAR

namespace {

// Fields of the rows of a set-up loop, one array a field, for vector loads.
// Only rows that hold a span are read (a table's other rows may hold
// anything, or nothing set, past their State); the others, and the rows
// past the count, take values that raise nothing, in lanes that are
// computed and never read.
struct TSetUpFields {
    alignas(64) float leftUZ[kSetUpRows], leftVZ[kSetUpRows], leftIZ[kSetUpRows];
    alignas(64) float rightUZ[kSetUpRows], rightVZ[kSetUpRows], rightIZ[kSetUpRows];
    alignas(64) double columns[kSetUpRows];  // n = XRight - XLeft, exact in a double (|n| < 2^33)

    explicit TSetUpFields(const TRowSetUpLanes& lanes) {
        static constexpr TScanLine kNone{2, 0, 1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
        for (int r = 0; r < kSetUpRows; ++r) {
            const TScanLine& row = r < lanes.count && HoldsSpan(lanes.rows[r]) ? lanes.rows[r] : kNone;
            leftUZ[r] = row.LeftUZ;
            leftVZ[r] = row.LeftVZ;
            leftIZ[r] = row.LeftIZ;
            rightUZ[r] = row.RightUZ;
            rightVZ[r] = row.RightVZ;
            rightIZ[r] = row.RightIZ;
            columns[r] = static_cast<double>(int64_t{row.XRight} - row.XLeft);
        }
    }
};

}  // namespace

// AffineRowSetup (row_setup.h) of each row: uL = LeftUZ / LeftIZ, vL, uR
// and vR the same, by float divisions (StoredQuotientsOrNaN); r = 1 / n,
// du = (uR - uL) × r and dv from the floats stored, in double as
// set_up_formulas.h's double path evaluates them, each kept by
// StoredFloatsOrNaN (a NaN end gives a NaN step). Change the two together.
void AffineSetUps(TRowSetUpLanes& lanes) {
    const TGroupDoubles dd;
    const hn::Rebind<float, TGroupDoubles> df;
    constexpr size_t kLanes = hn::MaxLanes(dd);
    static_assert(kSetUpRows % kLanes == 0);
    const TSetUpFields fields(lanes);
    const auto quotient = [&](const float* t, const float* i, size_t b) HWY_ATTR {
        return StoredQuotientsOrNaN(df, hn::Load(df, t + b), hn::Load(df, i + b));
    };
    const auto one = hn::Set(dd, 1.0);
    for (size_t b = 0; b < static_cast<size_t>(lanes.count); b += kLanes) {
        const auto uL = quotient(fields.leftUZ, fields.leftIZ, b), vL = quotient(fields.leftVZ, fields.leftIZ, b);
        const auto uR = quotient(fields.rightUZ, fields.rightIZ, b), vR = quotient(fields.rightVZ, fields.rightIZ, b);
        const auto r = hn::PromoteTo(dd, StoredFloatsOrNaN(dd, hn::Div(one, hn::Load(dd, fields.columns + b))));
        const auto du = StoredFloatsOrNaN(dd, hn::Mul(hn::Sub(hn::PromoteTo(dd, uR), hn::PromoteTo(dd, uL)), r));
        const auto dv = StoredFloatsOrNaN(dd, hn::Mul(hn::Sub(hn::PromoteTo(dd, vR), hn::PromoteTo(dd, vL)), r));
        hn::Store(uL, df, lanes.values[0] + b);
        hn::Store(vL, df, lanes.values[1] + b);
        hn::Store(du, df, lanes.values[2] + b);
        hn::Store(dv, df, lanes.values[3] + b);
    }
}

// PerspectiveRowSteps (row_setup.h) of each row: (Right - Left) / n in
// double as StoredDifferenceOver's double path, kept by StoredFloatsOrNaN.
// Change the two together.
void PerspectiveSetUps(TRowSetUpLanes& lanes) {
    const TGroupDoubles dd;
    const hn::Rebind<float, TGroupDoubles> df;
    constexpr size_t kLanes = hn::MaxLanes(dd);
    const TSetUpFields fields(lanes);
    const auto step = [&](const float* right, const float* left, hn::Vec<TGroupDoubles> n, size_t b) HWY_ATTR {
        const auto difference = hn::Sub(hn::PromoteTo(dd, hn::Load(df, right + b)), hn::PromoteTo(dd, hn::Load(df, left + b)));
        return StoredFloatsOrNaN(dd, hn::Div(difference, n));
    };
    for (size_t b = 0; b < static_cast<size_t>(lanes.count); b += kLanes) {
        const auto n = hn::Load(dd, fields.columns + b);
        hn::Store(step(fields.rightUZ, fields.leftUZ, n, b), df, lanes.values[0] + b);
        hn::Store(step(fields.rightVZ, fields.leftVZ, n, b), df, lanes.values[1] + b);
        hn::Store(step(fields.rightIZ, fields.leftIZ, n, b), df, lanes.values[2] + b);
    }
}

#endif  // HWY_TARGET != HWY_SCALAR

}  // namespace HWY_NAMESPACE
}  // namespace texmap
HWY_AFTER_NAMESPACE();
