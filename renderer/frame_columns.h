// What every row filler does before its first pixel: pick the rows that
// hold a span, clip the span to the frame, and carry the running values
// over the columns left of the frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "float_error.h"
#include "float_steps.h"
#include "scan_lines.h"

namespace texmap {

// A row is drawn only with two crossings in different columns.
inline bool HoldsSpan(const TScanLine& row) { return row.State == 2 && row.XLeft != row.XRight; }

// The columns of a span inside a frame `width` wide, and the columns left of
// the frame that its running values still have to step over.
struct TFrameColumns {
    int64_t first, last;  // inclusive, inside the frame
    uint64_t skipped;     // additions before column `first`
};

// False when no column of the span lies inside the frame. Columns right of
// the frame are not walked, and those left of it raise nothing.
inline bool ClipToFrame(const TScanLine& row, int32_t width, TFrameColumns& columns) {
    columns.first = std::max<int64_t>(row.XLeft, 0);
    columns.last = std::min<int64_t>(row.XRight, int64_t{width} - 1);
    columns.skipped = static_cast<uint64_t>(columns.first - row.XLeft);
    return columns.first <= columns.last;
}

// Advances each running value by `count` rounded additions of its step,
// exactly as the column loop would. A value that has grown past the float
// range by then reaches the frame too large to store: an overflow.
template <std::size_t N>
void SkipColumns(float (&values)[N], const float (&steps)[N], uint64_t count) {
    if (count == 0) return;
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = RepeatAdd(values[i], steps[i], count);
        if (std::isinf(values[i])) RaiseFloatError(TFloatFault::Overflow);
    }
}

}  // namespace texmap
