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

// The perspective division at every spanLength-th column, the affine steps
// between (the definition is beside the code, in fill_subdivided.cpp).
// A spanLength below 1 is refused with std::invalid_argument before anything is drawn.
void DrawSubdivided(const TScanLine* table, TRaster& frame, const TTexture& texture, const TFillLoops& loops,
                    int32_t spanLength);

}  // namespace texmap
