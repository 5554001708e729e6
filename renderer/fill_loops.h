// The span loops the two fillers draw with: one set for each instruction set
// the renderer is built for, all giving the same pixels.
#pragma once

#include <cstdint>

#include "raster.h"
#include "texture.h"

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

struct TFillLoops {
    const char* name;  // the instruction set, as Highway names its targets
    TSpanLoops<2> affine;       // u, v
    TSpanLoops<3> perspective;  // u/z, v/z, 1/z
};

// The fastest loops this processor runs: Highway's runtime dispatch where
// the build has it, otherwise the build's own instruction set.
const TFillLoops& ProcessorFillLoops();

// The same loops, every row drawn on its own.
TFillLoops RowByRow(const TFillLoops& loops);

}  // namespace texmap
