// The texel trace: for every pixel a filler draws in a row, the truncated
// products ku = 127 × u and kv = 127 × v before their low seven bits are
// taken, and the running values the pixel used. It walks the row column by
// column with the fillers' own set-up (row_setup.h), their clipping and
// their skips (frame_columns.h) and the texel products of their column
// loops (texel_products.h: the double estimate where it decides, else the
// 64-bit formula, which its proof shows to agree): so the texel
// (ku AND 127, kv AND 127) is the frame's pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "draw_polygon.h"
#include "renderer_state.h"

namespace texmap {

// One drawn pixel of a row. a, b, c are the running values that pixel
// used: u, v and 0 for an affine column; u/z, v/z and 1/z for a perspective
// column (and a span start of rmSubdivided, whose other columns are affine
// columns).
struct TTexelSample {
    int32_t x;
    int32_t ku, kv;
    float a, b, c;
    bool divided;  // a perspective column: a, b, c are u/z, v/z, 1/z
};

// Appends the samples of the row's columns inside a frame `width` wide, left
// to right; nothing for a row the fillers do not draw. For a pass that has
// succeeded over the same table, this raises nothing; over another, it
// raises the EFloatError the filler's row would (the set-up's and the
// columns' own), not necessarily at the same point.
void TraceRow(TRenderMode mode, int32_t spanLength, const TScanLine& row, int32_t width,
              std::vector<TTexelSample>& samples);

}  // namespace texmap
