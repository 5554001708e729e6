// The render pass: from twelve corner coordinates to a textured frame.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "fill_loops.h"
#include "raster.h"
#include "scan_lines.h"
#include "texture.h"

namespace texmap {

// rmSubdivided: the perspective division at every N-th column of a row and
// the affine steps between, N the pass's span length (fill_subdivided.cpp).
enum TRenderMode { rmAffine, rmPerspective, rmSubdivided };

// The span length of rmSubdivided where a caller gives none; the other two
// modes ignore it. The renderer takes any length from 1 on.
inline constexpr int32_t kDefaultSpanLength = 16;

// Told the pass's mode once the four edges are walked, just before the fill.
using TBeforeFill = std::function<void(TRenderMode)>;

// Clears BackBuffer, projects the corners (corner 1 X, Y, Z, corner 2 X, Y, Z,
// …), walks the four edges and fills the rows in the given mode, with the
// given span loops or the processor's. Raises EFloatError; the caller's
// floating-point environment is the same after the pass as before, however
// it ends.
void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, const TBeforeFill& onBeforeFill);
void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, const TBeforeFill& onBeforeFill,
                 const TFillLoops& loops);
// The same with the span length of rmSubdivided; one below 1 is refused with
// std::invalid_argument before anything changes.
void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, int32_t spanLength,
                 const TBeforeFill& onBeforeFill);
void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, int32_t spanLength,
                 const TBeforeFill& onBeforeFill, const TFillLoops& loops);

// The filler of a mode: affine() for rmAffine, subdivided() for
// rmSubdivided, perspective() for every other mode. The renderer, the
// step-by-step reference and the tests choose here.
template <class TAffine, class TPerspective, class TSubdivided>
void FillInMode(TRenderMode mode, TAffine&& affine, TPerspective&& perspective, TSubdivided&& subdivided) {
    if (mode == rmAffine)
        affine();
    else if (mode == rmSubdivided)
        subdivided();
    else
        perspective();
}

// The same for callers that know only the two whole-row modes.
template <class TAffine, class TPerspective>
void FillInMode(TRenderMode mode, TAffine&& affine, TPerspective&& perspective) {
    if (mode == rmSubdivided) throw std::logic_error("rmSubdivided needs its own filler");
    FillInMode(mode, affine, perspective, perspective);
}

// Fills the scan-line table into the frame with the mode's filler; without
// the table: ScanLines into BackBuffer from TextureMap, with the given loops
// or the processor's.
// rmSubdivided draws spans of spanLength columns.
void DrawScanLines(TRenderMode mode, const TScanLine* table, TRaster& frame, const TTexture& texture,
                   const TFillLoops& loops, int32_t spanLength = kDefaultSpanLength);
void DrawScanLines(TRenderMode mode, const TFillLoops& loops, int32_t spanLength = kDefaultSpanLength);
void DrawScanLines(TRenderMode mode);

}  // namespace texmap
