// Two deliberately inexact row fillers, written the way graphics tutorials
// write them, for the benchmarks to measure the exact fillers against. They
// read the renderer's scan-line table and texture and write a frame, but
// their arithmetic is plain float as it comes: no value is rounded as the
// renderer defines it, no error is raised, and their pictures differ from
// the renderer's by a texel here and there. Nothing but the benchmarks uses
// them.
//
// Both take plain pointers and sizes and call no inline function of the
// renderer: inexact_peers.cpp is built for the host processor alone, and
// nothing of it may stand in for code the rest of the program shares.
#pragma once

#include <cstdint>

#include "raster.h"
#include "scan_lines.h"
#include "texture.h"

namespace texmap::peers {

using TTextureTable = TColor[kTextureSize][kTextureSize];

// For each of the `height` rows of `table` with two crossings: u and v at
// both crossings by a float division of u/z and v/z by 1/z, float steps du
// and dv across the row, and per pixel the texel of 127 × u and 127 × v
// truncated and masked to 0..127. Columns outside 0..width - 1 are clamped
// off; `frame` is row-major, `width` pixels per row.
void DrawAffinePeer(const TScanLine* table, int32_t height, TColor* frame, int32_t width,
                    const TTextureTable& texture);

// The same rows with float steps of u/z, v/z and 1/z across the row and per
// pixel u = uz / iz and v = vz / iz in float, then the texel as above.
void DrawPerspectivePeer(const TScanLine* table, int32_t height, TColor* frame, int32_t width,
                         const TTextureTable& texture);

}  // namespace texmap::peers
