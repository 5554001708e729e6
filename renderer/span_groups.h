// Rows drawn side by side. Within one row every running value is a chain of
// additions, each waiting for the one before; rows side by side are
// independent chains, which the vector loops step in one register, one row
// a lane, and decide a pixel of each row per turn. The groups here hold
// rows' spans until enough have come, and keep what reaches the frame, and
// which error is raised, those of drawing row after row.
#pragma once

#include <algorithm>
#include <cstdint>

#include "float_error.h"
#include "frame_columns.h"
#include "raster.h"
#include "scan_lines.h"
#include "span.h"

namespace texmap {

template <int N>
class TSpanGroups {
public:
    explicit TSpanGroups(const TSpanLoops<N>& loops) : loops_(loops) {}

    // Draws the span now, or holds it until a group is there. A filler calls
    // Flush before anything that could raise or draw after this row.
    void Add(const TSpan<N>& span) {
        if (loops_.groupRows <= 1) {
            TSpan<N> alone = span;
            loops_.one(alone);
            return;
        }
        held_[count_++] = span;
        if (count_ == loops_.groupRows) DrawGroup();
    }

    // Draws the spans held, one row after the other.
    void Flush() {
        const int count = count_;
        count_ = 0;
        for (int i = 0; i < count; ++i) loops_.one(held_[i]);
    }

private:
    void DrawGroup() {
        const int rows = count_;
        count_ = 0;
        int64_t starts[kMaxGroupRows];
        for (int i = 0; i < rows; ++i) starts[i] = held_[i].x;
        loops_.group(held_);
        for (int i = 0; i < rows; ++i) {
            try {
                // The group loop leaves most spans finished; a call would only store their values.
                if (held_[i].x <= held_[i].last) loops_.one(held_[i]);
            } catch (const EFloatError&) {
                // This row failed: the rows after it must look as if they had
                // not been reached. The pass cleared the frame to black before the fill.
                for (int j = i + 1; j < rows; ++j)
                    std::fill(held_[j].pixels + starts[j], held_[j].pixels + held_[j].x, TColor{0});
                throw;
            }
        }
    }

    TSpanLoops<N> loops_;
    int count_ = 0;
    TSpan<N> held_[kMaxGroupRows]{};
};

// Groups for spans of which most have one length (the subdivided filler's
// full spans) and the others any: each span is held with its like, so that
// the spans of a group have as many columns as one another and the group
// loop draws them whole, where a mixed group would leave the longer ones'
// rest to the span loop. Only for spans whose loops raise nothing (those
// the affine bound has passed): no two spans share a pixel, and Flush draws
// every span held, so the order in which held spans are drawn changes
// nothing in the frame, whatever ends the pass.
template <int N>
class TSpanGroupsByLength {
public:
    TSpanGroupsByLength(const TSpanLoops<N>& loops, int64_t columns) : full_(loops), rest_(loops), columns_(columns) {}

    void Add(const TSpan<N>& span) { (span.last - span.x + 1 == columns_ ? full_ : rest_).Add(span); }
    void Flush() {
        full_.Flush();
        rest_.Flush();
    }

private:
    TSpanGroups<N> full_, rest_;
    int64_t columns_;
};

// A filler's pass over rows 0 .. frame.Height() − 1 of the table: every row
// that holds a span goes to drawRow(row, its pixels, the frame's width, the
// spans), which draws it or hands its span to `spans` (the groups, or
// anything else with their Flush). Rows held in a group are drawn before an
// error of a later row leaves.
template <class TSpans, class TDrawRow>
void DrawTableRows(const TScanLine* table, TRaster& frame, TSpans& spans, TDrawRow&& drawRow) {
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = table[y];
        if (!HoldsSpan(row)) continue;
        try {
            drawRow(row, frame.Row(y), width, spans);
        } catch (const EFloatError&) {
            spans.Flush();  // the rows before this one come first
            throw;
        }
    }
    spans.Flush();
}

// The same, with the groups of the given loops.
template <int N, class TDrawRow>
void DrawTableRows(const TScanLine* table, TRaster& frame, const TSpanLoops<N>& loops, TDrawRow&& drawRow) {
    TSpanGroups<N> spans(loops);
    DrawTableRows(table, frame, spans, drawRow);
}

}  // namespace texmap
