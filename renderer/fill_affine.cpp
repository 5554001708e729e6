#include "column_loops.h"
#include "fillers.h"
#include "float_error.h"
#include "frame_columns.h"
#include "scan_lines.h"
#include "span_groups.h"
#include "view.h"

namespace texmap {

namespace {

// Below this, 127 × u truncates into 32 bits (16909320 is the last float that does).
constexpr double kAffineBound = 16909320.0;

// One row: u and v at its ends, the steps, its columns in the frame, and
// either a span for the span loops or, where a product may leave the 32-bit
// range or a sum overflow, the checked column loop.
void DrawAffineRow(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                   TSpanGroups<2>& spans) {
    // The true u and v at both ends, in this order: a failing division
    // ends the row before any of its pixels.
    const float uL = StoreFloat(DivideExtended(row.LeftUZ, row.LeftIZ));
    const float vL = StoreFloat(DivideExtended(row.LeftVZ, row.LeftIZ));
    const float uR = StoreFloat(DivideExtended(row.RightUZ, row.RightIZ));
    const float vR = StoreFloat(DivideExtended(row.RightVZ, row.RightIZ));
    const int64_t n = int64_t{row.XRight} - row.XLeft;  // up to 2^32 - 1
    const float r = StoreFloat(Extended(1) / static_cast<Extended>(n));
    const float du = StoreFloat((Extended{uR} - Extended{uL}) * r);
    const float dv = StoreFloat((Extended{vR} - Extended{vL}) * r);
    if (row.XRight < row.XLeft) return;

    TFrameColumns columns;
    if (!ClipToFrame(row, width, columns)) return;
    TSpan<2> span{pixels, &texture, columns.first, columns.last, {uL, vL}, {du, dv}};
    SkipColumns(span.values, span.steps, columns.skipped);

    const uint64_t steps = static_cast<uint64_t>(span.last - span.x) + 1;  // additions from the first column on
    if (StaysBelow(span.values[0], du, steps, kAffineBound) && StaysBelow(span.values[1], dv, steps, kAffineBound)) {
        spans.Add(span);
        return;
    }
    spans.Flush();
    DrawAffineColumns<true>(span);
}

}  // namespace

void DrawAffine(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops) {
    DrawTableRows<2>(table, frame, loops.affine,
                     [&](const TScanLine& row, TColor* pixels, int32_t width, TSpanGroups<2>& spans) {
                         DrawAffineRow(row, pixels, width, texture, spans);
                     });
}

void DrawAffine() { DrawAffine(ScanLines, *BackBuffer, TextureMap, ProcessorFillLoops()); }

}  // namespace texmap
