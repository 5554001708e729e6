// A plain step-by-step edge walk and pair of row fillers, kept beside the
// tests as the yardstick for the renderer's shortcuts. Every row between an
// edge's ends and every column between a row's ends is stepped one addition
// at a time, each formula carried in Extended and rounded to float where
// it is stored. Slow on purpose; nothing here skips or reorders anything.
#pragma once

#include <cstdint>

#include "draw_polygon.h"
#include "raster.h"
#include "scan_lines.h"

namespace texmap::reference {

// What happens in columns outside the frame.
enum class TOutsideColumns {
    // Every column does the whole work of a column: texel products, the
    // write (which changes nothing) and the checked additions; an error in
    // any column ends the pass.
    Checked,
    // Columns outside the frame only advance the running values, unchecked;
    // a running value that has overflowed by the time it reaches the frame
    // raises "Floating point overflow" there. The renderer's own choice.
    Unchecked,
};

// Walks the edge between Vertices[a] and Vertices[b] through every row from
// the upper end to the lower end and records the crossings of rows
// 0 .. viewHeight − 1 into `table`.
void ScanEdge(int32_t a, int32_t b, TScanLine* table, int32_t viewHeight);

// The two fillers, rows 0 .. frame.Height() − 1 of `table`, into `frame`.
void DrawAffine(const TScanLine* table, TRaster& frame, TOutsideColumns outside);
void DrawPerspective(const TScanLine* table, TRaster& frame, TOutsideColumns outside);
// The subdivided filler, column by column as its definition reads (beside
// the renderer's, in renderer/fill_subdivided.cpp).
void DrawSubdivided(const TScanLine* table, TRaster& frame, int32_t spanLength, TOutsideColumns outside);

// A whole pass: clears `frame`, takes over and projects the corners into the
// renderer's Vertices (with the renderer's view centre), clears rows
// 0 .. frame.Height() − 1 of `table`, walks the four edges and fills.
// Raises EFloatError like the renderer's pass.
void DrawPolygon(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode, TScanLine* table, TRaster& frame,
                 TOutsideColumns outside, int32_t spanLength = kDefaultSpanLength);

// Whether two rows of a table say the same: equal State, and where State is
// not 0 the same columns and the same bits in every float (-0 differs from +0).
bool SameRow(const TScanLine& a, const TScanLine& b);

}  // namespace texmap::reference
