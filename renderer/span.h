// A span: the columns of one row still to be drawn, with the running values
// a filler steps along them, and the loops that draw spans. The fillers
// make spans (fill_row.h), the span loops draw them (column_loops.h,
// fill_loops.cpp), and the groups hold them to draw several rows side by
// side (span_groups.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster.h"
#include "renderer_state.h"

namespace texmap {

// Columns x to last of one row still to be drawn, the running values at
// column x and their steps. A span loop leaves x at the first column it has
// not drawn and the values at that column.
template <int N>
struct TSpan {
    TColor* pixels;            // the row's column 0
    const TTexture* texture;   // where the texels come from
    int64_t x, last;
    float values[N];
    float steps[N];
};

// The most rows a set of loops draws side by side.
inline constexpr int kMaxGroupRows = 8;

// The loops of one filler. `one` draws a span from x to last and may raise.
// `group`, where groupRows > 1, draws groupRows spans side by side over the
// columns all of them still have, stops early wherever it cannot decide a
// pixel quickly, and raises nothing; each row is then finished by `one`.
template <int N>
struct TSpanLoops {
    void (*one)(TSpan<N>&);
    void (*group)(TSpan<N>*);
    int groupRows;  // 1: row by row
};

// How many columns, from each span's x on, all `rows` spans have.
template <int N>
int64_t CommonColumns(const TSpan<N>* spans, int rows) {
    int64_t common = spans[0].last - spans[0].x;
    for (int r = 1; r < rows; ++r) common = std::min(common, spans[r].last - spans[r].x);
    return common + 1;
}

}  // namespace texmap
