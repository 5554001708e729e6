// The render pass: from twelve corner coordinates to a textured frame.
#pragma once

#include <cstdint>
#include <functional>

#include "fill_loops.h"
#include "raster.h"
#include "scan_lines.h"
#include "texture.h"

namespace texmap {

enum TRenderMode { rmAffine, rmPerspective };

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

// The filler of a mode: affine() for rmAffine, perspective() for every other
// mode. The renderer, the step-by-step reference and the tests choose here.
template <class TAffine, class TPerspective>
void FillInMode(TRenderMode mode, TAffine&& affine, TPerspective&& perspective) {
    if (mode == rmAffine)
        affine();
    else
        perspective();
}

// Fills the scan-line table into the frame with the mode's filler; without
// the table: ScanLines into BackBuffer from TextureMap, with the given loops
// or the processor's.
void DrawScanLines(TRenderMode mode, const TScanLine* table, TRaster& frame, const TTexture& texture,
                   const TFillLoops& loops);
void DrawScanLines(TRenderMode mode, const TFillLoops& loops);
void DrawScanLines(TRenderMode mode);

}  // namespace texmap
