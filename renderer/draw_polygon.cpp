/*
 * Runs one render pass over state shared between calls: the corners become vertices, the edge walk
 * between them fills ScanLines, and the chosen filler turns that table into pixels of BackBuffer.
 * The fill depends on the walk, and the walk on the vertices, so the order is fixed. The shorter
 * overloads just supply a default span length or the processor's loops.
 */
#include "draw_polygon.h"

#include <stdexcept>

#include "fillers.h"
#include "float_error.h"
#include "scan_lines.h"
#include "vertices.h"
#include "view.h"

namespace texmap {

void DrawScanLines(TRenderMode mode, const TScanLine* table, TRaster& frame, const TTexture& texture,
                   const TFillLoops& loops, int32_t spanLength) {
    FillInMode(
        mode, [&] { DrawAffine(table, frame, texture, loops); },
        [&] { DrawPerspective(table, frame, texture, loops); },
        [&] { DrawSubdivided(table, frame, texture, loops, spanLength); });
}

void DrawScanLines(TRenderMode mode, const TFillLoops& loops, int32_t spanLength) {
    DrawScanLines(mode, ScanLines, *BackBuffer, TextureMap, loops, spanLength);
}

void DrawScanLines(TRenderMode mode) { DrawScanLines(mode, ProcessorFillLoops()); }

void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, int32_t spanLength,
                 const TBeforeFill& onBeforeFill, const TFillLoops& loops) {
    // Both checks precede the first write, so a refused call leaves the previous frame and table
    // intact.
    if (!BackBuffer) throw std::logic_error("DrawPolygon before SetupView");
    if (spanLength < 1) throw std::invalid_argument("The span length must be at least 1");
    // Being a local object, it is also destroyed when a later step throws.
    TFloatEnvironmentGuard floatEnvironment;

    BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
    SetupVertices(coords, repeat);
    // The table outlives a pass; without this, rows of the previous polygon could be filled again.
    ClearScanLines();
    ScanPolygonEdges([](int32_t a, int32_t b) { ScanEdge(a, b); });
    // Calling an empty std::function would throw std::bad_function_call. If the callback itself
    // throws, the frame stays cleared but unfilled.
    if (onBeforeFill) onBeforeFill(mode);
    DrawScanLines(mode, loops, spanLength);
}

void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, int32_t spanLength,
                 const TBeforeFill& onBeforeFill) {
    DrawPolygon(coords, repeat, mode, spanLength, onBeforeFill, ProcessorFillLoops());
}

void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, const TBeforeFill& onBeforeFill,
                 const TFillLoops& loops) {
    DrawPolygon(coords, repeat, mode, kDefaultSpanLength, onBeforeFill, loops);
}

void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, const TBeforeFill& onBeforeFill) {
    DrawPolygon(coords, repeat, mode, kDefaultSpanLength, onBeforeFill, ProcessorFillLoops());
}

}  // namespace texmap
