// What every row filler does before its first pixel: pick the rows that
// hold a span, clip the span to the frame, and carry the running values
// over the columns left of the frame.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "bit_pattern.h"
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

// The last skip of one running value: RepeatAdd(start, step, count) gave
// `result`. Neighbouring rows of a polygon often start a value at the same
// float with the same step and the same count of columns left of the frame
// (an edge of constant u, or of constant depth, crossing the frame's left
// side): they then skip to the same float.
//
// Why a remembered result is the loop's float:
// 1. RepeatAdd returns, bit for bit, the float of `count` rounded additions
//    of `step` to `start` (float_steps.cpp proves it).
// 2. Each of those additions is one IEEE float addition, rounded to
//    nearest, ties to even, with no flush to zero: the floating-point
//    environment every pass runs in (TFloatEnvironmentGuard), and the one
//    RepeatAdd's proof already assumes. Its result depends on its two
//    operands alone.
// 3. So the loop's float is a function of the bit patterns of start and
//    step, and of count, alone: equal keys give equal results. The key
//    compares bit patterns, not values, so +0 and -0 are told apart.
// One memo per running value and per thread, so that no pass of another
// thread sees it half written.
struct TSkipMemo {
    uint32_t start = 0, step = 0;
    uint64_t count = 0;  // 0: nothing remembered (SkipColumns never asks for 0)
    float result = 0;
};

// Advances each running value by `count` rounded additions of its step,
// exactly as the column loop would. A value that has grown past the float
// range by then reaches the frame too large to store: an overflow.
template <std::size_t N>
void SkipColumns(float (&values)[N], const float (&steps)[N], uint64_t count) {
    if (count == 0) return;
    static thread_local TSkipMemo memos[N];
    for (std::size_t i = 0; i < N; ++i) {
        TSkipMemo& memo = memos[i];
        const uint32_t start = BitCast<uint32_t>(values[i]), step = BitCast<uint32_t>(steps[i]);
        if (memo.count != count || memo.start != start || memo.step != step) {
            memo = {start, step, count, RepeatAdd(values[i], steps[i], count)};
        }
        values[i] = memo.result;
        if (std::isinf(values[i])) RaiseFloatError(TFloatFault::Overflow);
    }
}

}  // namespace texmap
