// The row fillers: every row of rows 0 .. frame.Height() − 1 of the
// scan-line table that holds two crossings in different columns becomes
// textured pixels of the frame, drawn with the given span loops.
#pragma once

#include "fill_loops.h"
#include "raster.h"
#include "scan_lines.h"
#include "texture.h"

namespace texmap {

// Texture coordinates exact at both ends of a row, stepped linearly between.
void DrawAffine(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops);

// u/z, v/z and 1/z stepped linearly, divided at every pixel.
void DrawPerspective(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops);

}  // namespace texmap
