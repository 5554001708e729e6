#include <limits>

#include "column_loops.h"
#include "fillers.h"
#include "float_error.h"
#include "frame_columns.h"
#include "scan_lines.h"
#include "span_groups.h"
#include "view.h"

namespace texmap {

namespace {

// One row: its steps, its columns in the frame, and either a span for the
// span loops or, where a sum may overflow, the checked column loop.
void DrawPerspectiveRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                        TSpanGroups<3>& spans) {
    const int64_t n = int64_t{row.XRight} - row.XLeft;
    // A division by n, not a multiplication by 1/n: the two round differently.
    const Extended count = static_cast<Extended>(n);
    const float duz = StoreFloat((Extended{row.RightUZ} - Extended{row.LeftUZ}) / count);
    const float dvz = StoreFloat((Extended{row.RightVZ} - Extended{row.LeftVZ}) / count);
    const float diz = StoreFloat((Extended{row.RightIZ} - Extended{row.LeftIZ}) / count);
    if (row.XRight < row.XLeft) return;

    TFrameColumns columns;
    if (!ClipToFrame(row, width, columns)) return;
    TSpan<3> span{pixels,        &texture, columns.first, columns.last, {row.LeftUZ, row.LeftVZ, row.LeftIZ},
                  {duz, dvz, diz}};
    SkipColumns(span.values, span.steps, columns.skipped);

    const uint64_t steps = static_cast<uint64_t>(span.last - span.x) + 1;  // additions from the first column on
    const double largest = std::numeric_limits<float>::max();
    bool bounded = true;
    for (int i = 0; i < 3; ++i) bounded = bounded && StaysBelow(span.values[i], span.steps[i], steps, largest);
    if (bounded) {
        spans.Add(span);
        return;
    }
    // Sums that may overflow: one column at a time, every addition checked.
    spans.Flush();
    DrawPerspectiveColumns<true>(span);
}

}  // namespace

void DrawPerspective(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops) {
    DrawTableRows<3>(table, frame, loops.perspective,
                     [&](const TScanLine& row, TColor* pixels, int32_t width, TSpanGroups<3>& spans) {
                         DrawPerspectiveRow(row, pixels, width, texture, spans);
                     });
}

void DrawPerspective() { DrawPerspective(ScanLines, *BackBuffer, TextureMap, ProcessorFillLoops()); }

}  // namespace texmap
