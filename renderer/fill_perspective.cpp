#include <limits>

#include "column_loops.h"
#include "fill_row.h"
#include "fillers.h"
#include "float_error.h"
#include "scan_lines.h"
#include "set_up_formulas.h"
#include "span_groups.h"

namespace texmap {

namespace {

// One row: its steps, then the shared row skeleton. The perspective
// products are decided where they may leave the 32-bit range by the span
// loops themselves; only sums that may overflow need the checked loop.
void DrawPerspectiveRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                        TSpanGroups<3>& spans) {
    const int64_t n = int64_t{row.XRight} - row.XLeft;
    // A division by n, not a multiplication by 1/n: the two round differently.
    // (set_up_formulas.h: each formula's 64-bit float, mostly from a double.)
    const float duz = StoredDifferenceOver(row.RightUZ, row.LeftUZ, n);
    const float dvz = StoredDifferenceOver(row.RightVZ, row.LeftVZ, n);
    const float diz = StoredDifferenceOver(row.RightIZ, row.LeftIZ, n);
    DrawRowSpan<3>(
        row, pixels, width, texture, {row.LeftUZ, row.LeftVZ, row.LeftIZ}, {duz, dvz, diz}, spans,
        [](const TSpan<3>& span, uint64_t additions) {
            const double largest = std::numeric_limits<float>::max();
            for (int i = 0; i < 3; ++i)
                if (!StaysBelow(span.values[i], span.steps[i], additions, largest)) return false;
            return true;
        },
        DrawPerspectiveColumns<true>);
}

}  // namespace

void DrawPerspective(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops) {
    DrawTableRows<3>(table, frame, loops.perspective,
                     [&](const TScanLine& row, TColor* pixels, int32_t width, TSpanGroups<3>& spans) {
                         DrawPerspectiveRow(row, pixels, width, texture, spans);
                     });
}

}  // namespace texmap
