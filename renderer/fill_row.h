// The row skeleton every filler shares, after its own set-up of a row: clip
// the row to the frame, carry the running values over the columns left of
// it, and then either hold the span for a group of rows (where the filler's
// bound shows that no column can fail) or draw it at once with the checked
// column loop, after the rows held before it.
#pragma once

#include <cstdint>
#include <limits>

#include "float_steps.h"
#include "frame_columns.h"
#include "renderer_state.h"
#include "span.h"
#include "span_groups.h"

namespace texmap {

// The fillers' bounds for the unchecked span loops. Affine: below this,
// 127 × u truncates into 32 bits (16909320 is the last float that does).
// Perspective (and the subdivided filler's running u/z, v/z, 1/z): below
// the largest float, the sums stay finite; its products are decided by the
// span loops themselves.
inline constexpr double kAffineBound = 16909320.0;
inline constexpr double kFiniteBound = std::numeric_limits<float>::max();

// Whether each of the span's running values stays below `bound` in
// magnitude over `additions` additions (StaysBelow for each).
template <int N>
bool SumsStayBelow(const TSpan<N>& span, uint64_t additions, double bound) {
    for (int i = 0; i < N; ++i)
        if (!StaysBelow(span.values[i], span.steps[i], additions, bound)) return false;
    return true;
}

// `inRange(span, additions)`: true where none of the span's `additions`
// (from its first column on, the last one's included) can overflow and no
// texel product can leave the 32-bit range, so that the unchecked span
// loops give the checked loop's pixels. `drawChecked(span)` draws the span
// column by column, every product and sum tested.
// `spans` holds or draws the span (TSpanGroups, or a filler's own with
// their Add and Flush). The span begins at the frame's first column, or, for
// a filler that cuts its rows every `startEvery` columns from XLeft on (the
// subdivided filler), at the last such cut at or left of it: the values
// there are the ones it needs, and the columns from there to the frame
// (column 0) are its own to pass over.
template <int N, class TSpans, class TInRange, class TDrawChecked>
void DrawRowSpan(const TScanLine& row, TColor* pixels, int32_t width, const TTexture& texture,
                 const float (&start)[N], const float (&steps)[N], TSpans& spans, TInRange&& inRange,
                 TDrawChecked&& drawChecked, int64_t startEvery = 1) {
    if (row.XRight < row.XLeft) return;  // never left by the edge walk; its set-up has run all the same

    TFrameColumns columns;
    if (!ClipToFrame(row, width, columns)) return;
    const uint64_t skipped = columns.skipped / static_cast<uint64_t>(startEvery) * static_cast<uint64_t>(startEvery);
    TSpan<N> span{pixels, &texture, row.XLeft + static_cast<int64_t>(skipped), columns.last, {}, {}};
    for (int i = 0; i < N; ++i) {
        span.values[i] = start[i];
        span.steps[i] = steps[i];
    }
    SkipColumns(span.values, span.steps, skipped);

    const uint64_t additions = static_cast<uint64_t>(span.last - span.x) + 1;
    if (inRange(span, additions)) {
        spans.Add(span);
        return;
    }
    spans.Flush();
    drawChecked(span);
}

}  // namespace texmap
