#include "column_loops.h"
#include "fill_row.h"
#include "fillers.h"
#include "float_error.h"
#include "row_setup.h"
#include "row_setup_lanes.h"
#include "scan_lines.h"
#include "span_groups.h"

namespace texmap {

namespace {

// One row: its steps (row_setup.h; from the set-up loop where it decided
// them), then the shared row skeleton. The perspective
// products are decided where they may leave the 32-bit range by the span
// loops themselves; only sums that may overflow need the checked loop.
void DrawPerspectiveRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                        TGivenPerspectiveSteps& given, TSpanGroups<3>& spans) {
    const TPerspectiveSteps steps = given.Get(row);
    DrawRowSpan<3>(
        row, pixels, width, texture, {row.LeftUZ, row.LeftVZ, row.LeftIZ}, {steps.duz, steps.dvz, steps.diz}, spans,
        [](const TSpan<3>& span, uint64_t additions) { return SumsStayBelow(span, additions, kFiniteBound); },
        DrawPerspectiveColumns<true>);
}

}  // namespace

void DrawPerspective(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops) {
    TGivenPerspectiveSteps given(table, frame.Height(), loops.perspectiveSetUps);
    DrawTableRows<3>(table, frame, loops.perspective,
                     [&](const TScanLine& row, TColor* pixels, int32_t width, TSpanGroups<3>& spans) {
                         DrawPerspectiveRow(row, pixels, width, texture, given, spans);
                     });
}

}  // namespace texmap
