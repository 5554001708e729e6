#include "column_loops.h"
#include "fill_row.h"
#include "fillers.h"
#include "float_error.h"
#include "scan_lines.h"
#include "set_up_formulas.h"
#include "span_groups.h"

namespace texmap {

namespace {

// Below this, 127 × u truncates into 32 bits (16909320 is the last float that does).
constexpr double kAffineBound = 16909320.0;

// One row: u and v at its ends and the steps, then the shared row skeleton.
void DrawAffineRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                   TSpanGroups<2>& spans) {
    // The true u and v at both ends, in this order: a failing division
    // ends the row before any of its pixels.
    // (set_up_formulas.h: each formula's 64-bit float, mostly from a double.)
    const float uL = StoredQuotient(row.LeftUZ, row.LeftIZ);
    const float vL = StoredQuotient(row.LeftVZ, row.LeftIZ);
    const float uR = StoredQuotient(row.RightUZ, row.RightIZ);
    const float vR = StoredQuotient(row.RightVZ, row.RightIZ);
    const int64_t n = int64_t{row.XRight} - row.XLeft;  // up to 2^32 - 1
    const float r = StoredReciprocal(n);                // 1 / n
    const float du = StoredDifferenceTimes(uR, uL, r);  // (uR - uL) × r
    const float dv = StoredDifferenceTimes(vR, vL, r);
    DrawRowSpan<2>(
        row, pixels, width, texture, {uL, vL}, {du, dv}, spans,
        [](const TSpan<2>& span, uint64_t additions) {
            return StaysBelow(span.values[0], span.steps[0], additions, kAffineBound) &&
                   StaysBelow(span.values[1], span.steps[1], additions, kAffineBound);
        },
        DrawAffineColumns<true>);
}

}  // namespace

void DrawAffine(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops) {
    DrawTableRows<2>(table, frame, loops.affine,
                     [&](const TScanLine& row, TColor* pixels, int32_t width, TSpanGroups<2>& spans) {
                         DrawAffineRow(row, pixels, width, texture, spans);
                     });
}

}  // namespace texmap
