// A pass traced pixel by pixel: for every pixel the pass drew, the texel
// products ku, kv and the running values it used (texel_trace.h), and the
// text texmap-render --texels writes of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "draw_polygon.h"
#include "number_text.h"
#include "texel_trace.h"

namespace texmap {

struct TPassTrace {
    int32_t width = 0, height = 0;
    std::vector<TTexelSample> samples;   // rows top to bottom, columns left to right
    std::vector<std::size_t> rowStarts;  // row y's samples are [rowStarts[y], rowStarts[y + 1])

    // The sample of pixel (x, y), or null where the pass drew none.
    const TTexelSample* At(int32_t x, int32_t y) const;
};

// The trace of the pass that has just filled BackBuffer from ScanLines in
// `mode` (and `spanLength` for rmSubdivided); only after a pass that succeeded.
TPassTrace TraceLastPass(TRenderMode mode, int32_t spanLength = kDefaultSpanLength);

// The trace of one row of that pass: its samples, left to right.
std::vector<TTexelSample> TraceLastPassRow(TRenderMode mode, int32_t spanLength, int32_t y);

// One line per sample, "x y ku kv a b c\n".
std::string TexelLines(const TPassTrace& trace);

}  // namespace texmap
