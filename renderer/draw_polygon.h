// The render pass: from twelve corner coordinates to a textured frame.
#pragma once

#include <cstdint>
#include <functional>

namespace texmap {

enum TRenderMode { rmAffine, rmPerspective };

// Told the pass's mode once the four edges are walked, just before the fill.
using TBeforeFill = std::function<void(TRenderMode)>;

// Clears BackBuffer, projects the corners (corner 1 X, Y, Z, corner 2 X, Y, Z,
// …), walks the four edges and fills the rows in the given mode. Raises
// EFloatError; the caller's floating-point environment is the same after the
// pass as before, however it ends.
void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, const TBeforeFill& onBeforeFill);

// Fills the scan-line table into BackBuffer with the mode's filler.
void DrawScanLines(TRenderMode mode);

}  // namespace texmap
