// Rows drawn four at a time. Within one row every running value is a chain
// of additions, each waiting for the one before; four rows have four
// independent chains, and on processors with 512-bit vectors the fillers
// step them in one register and decide eight pixels per turn. The groups
// here hold rows' spans until four have come, and keep what reaches the
// frame, and which error is raised, those of drawing row after row.
#pragma once

#include <algorithm>
#include <cstdint>

#include "float_error.h"
#include "frame_columns.h"
#include "raster.h"
#include "scan_lines.h"
#include "view.h"

namespace texmap {

// Columns x to last of one row still to be drawn, the running values at
// column x and their steps. A span loop leaves x at the first column it has
// not drawn and the values at that column.
template <int N>
struct TSpan {
    TColor* pixels;  // the row's column 0
    int64_t x, last;
    float values[N];
    float steps[N];
};

// Whether the processor and the system offer the 512-bit vectors (AVX-512 F,
// DQ and VL) that the grouped loops use.
bool HasWideVectors();

// Whether fillers draw rows in groups: by default where HasWideVectors(). Tests
// and benchmarks turn it off to run the one-row loops everywhere; it cannot be
// turned on where the vectors are missing.
bool WideVectorsInUse();
void UseWideVectors(bool use);

// Spans drawn four rows at a time. DrawOne draws a span from x to last and
// may raise; DrawFour draws four spans side by side over the columns all of
// them still have, stops early wherever it cannot decide a pixel quickly,
// and raises nothing. Each row is then finished by DrawOne, in row order.
template <int N, void (*DrawOne)(TSpan<N>&), void (*DrawFour)(TSpan<N> (&)[4])>
class TSpanGroups {
public:
    // Draws the span now, or holds it until four are there. A filler calls
    // Flush before anything that could raise or draw after this row.
    void Add(const TSpan<N>& span) {
        if (!grouped_) {
            TSpan<N> alone = span;
            DrawOne(alone);
            return;
        }
        held_[count_++] = span;
        if (count_ == 4) DrawGroup();
    }

    // Draws the spans held, one row after the other.
    void Flush() {
        const int count = count_;
        count_ = 0;
        for (int i = 0; i < count; ++i) DrawOne(held_[i]);
    }

private:
    void DrawGroup() {
        count_ = 0;
        int64_t starts[4];
        for (int i = 0; i < 4; ++i) starts[i] = held_[i].x;
        DrawFour(held_);
        for (int i = 0; i < 4; ++i) {
            try {
                DrawOne(held_[i]);
            } catch (const EFloatError&) {
                // This row failed: the rows after it must look as if they had
                // not been reached. The pass cleared the frame to black before the fill.
                for (int j = i + 1; j < 4; ++j)
                    std::fill(held_[j].pixels + starts[j], held_[j].pixels + held_[j].x, TColor{0});
                throw;
            }
        }
    }

    bool grouped_ = WideVectorsInUse();
    int count_ = 0;
    TSpan<N> held_[4]{};
};

// The four-row loop of a build without 512-bit vectors, where no group
// forms: it draws no column, which would leave every span to DrawOne.
template <int N>
void DrawNoGroup(TSpan<N> (&)[4]) {}

// How many columns, from each span's x on, all four spans have.
template <int N>
int64_t CommonColumns(const TSpan<N> (&spans)[4]) {
    int64_t common = spans[0].last - spans[0].x;
    for (const TSpan<N>& span : spans) common = std::min(common, span.last - span.x);
    return common + 1;
}

// The four spans' running values and steps laid out for one register: row
// r's N values in lanes Stride × r on, any lanes between them 0.
template <int N, int Stride>
void PackLanes(const TSpan<N> (&spans)[4], float (&values)[4 * Stride], float (&steps)[4 * Stride]) {
    static_assert(N <= Stride);
    std::fill(values, values + 4 * Stride, 0.0f);
    std::fill(steps, steps + 4 * Stride, 0.0f);
    for (int r = 0; r < 4; ++r) {
        std::copy(spans[r].values, spans[r].values + N, values + Stride * r);
        std::copy(spans[r].steps, spans[r].steps + N, steps + Stride * r);
    }
}

// After a four-row loop has drawn `drawn` columns of each span: the values
// it reached, laid out as PackLanes lays them out, go back to the spans.
template <int N, int Stride>
void UnpackLanes(const float (&values)[4 * Stride], int64_t drawn, TSpan<N> (&spans)[4]) {
    for (int r = 0; r < 4; ++r) {
        std::copy(values + Stride * r, values + Stride * r + N, spans[r].values);
        spans[r].x += drawn;
    }
}

// Where each of the four spans' next column lies in the frame.
template <int N>
void NextPixels(const TSpan<N> (&spans)[4], TColor* (&rows)[4]) {
    for (int r = 0; r < 4; ++r) rows[r] = spans[r].pixels + spans[r].x;
}

// A filler's pass over the table: every row that holds a span goes to
// drawRow(row, its pixels, the frame's width, the groups), which draws it or
// hands its span to the groups. Rows held in a group are drawn before an
// error of a later row leaves.
template <int N, void (*DrawOne)(TSpan<N>&), void (*DrawFour)(TSpan<N> (&)[4]), class TDrawRow>
void DrawTableRows(TDrawRow drawRow) {
    TRaster& frame = *BackBuffer;
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    TSpanGroups<N, DrawOne, DrawFour> spans;
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& row = ScanLines[y];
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

}  // namespace texmap
