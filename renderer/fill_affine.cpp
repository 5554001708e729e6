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

// One row: u and v at its left end and the steps (row_setup.h; from the
// set-up loop where it decided them), then the shared row skeleton.
void DrawAffineRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                   TGivenAffineSetUps& given, TSpanGroups<2>& spans) {
    const TAffineRowSetup setup = given.Get(row);
    DrawRowSpan<2>(
        row, pixels, width, texture, {setup.u, setup.v}, {setup.du, setup.dv}, spans,
        [](const TSpan<2>& span, uint64_t additions) { return SumsStayBelow(span, additions, kAffineBound); },
        DrawAffineColumns<true>);
}

}  // namespace

void DrawAffine(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops) {
    TGivenAffineSetUps given(table, frame.Height(), loops.affineSetUps);
    DrawTableRows<2>(table, frame, loops.affine,
                     [&](const TScanLine& row, TColor* pixels, int32_t width, TSpanGroups<2>& spans) {
                         DrawAffineRow(row, pixels, width, texture, given, spans);
                     });
}

}  // namespace texmap
