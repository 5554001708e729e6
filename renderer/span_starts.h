// The span starts of the subdivided filler, for rows side by side. Along one
// row the running u/z, v/z and 1/z are one chain of additions, each waiting
// for the one before, and every span's set-up waits for the chain to reach
// its end: a row alone spends most of its time on that wait. Rows side by
// side are independent chains: the span-start loop (fill_loops.cpp) steps
// them in one register, one row a lane, and at every N-th column works out
// in vector lanes what each row's span set-up takes from that span start.
// From those, the group loop (DrawSpanStartGroup) draws the rows' spans in
// the frame side by side, as far as nothing of them can raise; the
// filler (fill_subdivided.cpp) then walks the rest of each row's spans in
// order, taking from here every value given and evaluating the formula
// itself for every value left undecided, so that errors are raised where
// they were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "span.h"  // TColor, TTexture, kMaxGroupRows

namespace texmap {

// The rows a span-start loop takes at once (TSpanStartLanes::rows): at most
// 32 (TFillLoops::startRows), two vectors of sixteen floats with AVX-512, and
// every loop takes sixteen, two vectors of eight floats (a loop with fewer
// lanes walks them two vectors at a time).
inline constexpr int kMaxStartRows = 32;
inline constexpr int kMinStartRows = 16;

// What every row's span set-up takes from its span starts s_j = s_0 + j N,
// row r's start j at [j * rows + r]. A value the loop cannot prove to be the
// formula's is left undecided: NaN for a float (every decided one is
// finite), -1 for a texel.
struct TSpanStartLanes {
    // In: N, the factor StoredReciprocal(N) of a full span's steps, how many
    // starts to give (the most any row needs), the rows side by side
    // (kMinStartRows or the loop's TFillLoops::startRows), and each row's
    // running values at s_0 and their steps (rows not used: anything finite).
    int64_t length;
    float reciprocal;
    int64_t starts;
    int rows;
    float values[3][kMaxStartRows];
    float steps[3][kMaxStartRows];

    // Out, each `starts` × rows long:
    float* running[3];  // u/z, v/z, 1/z at s_j, stepped as the perspective filler steps them
    float* quotients[2];  // StoredQuotient(u/z, 1/z) and (v/z, 1/z) at s_j: a full span's uL and vL (and uR, vR
                          // of the span before)
    float* spanSteps[2];  // StoredDifferenceTimes(uR, uL, reciprocal) of the full span from s_j to s_j+1, for u and
                          // v (undecided where an end is)
    int32_t* texels;      // the texel of the perspective pixel at s_j, as an index into the texture's colours
    uint8_t* undecidedSteps;  // for j < starts - 1: 0 where no row's spanSteps from s_j is undecided

    // Where row r's start j lies in each of the arrays (start j + 1: rows further).
    size_t At(int64_t j, size_t r) const { return static_cast<size_t>(j) * static_cast<size_t>(rows) + r; }
};

// Rows lane .. lane + k - 1 of a TSpanStartLanes (k the affine group's
// rows), for the spans 0 .. to[r] - 1 of each (DrawSpanStartGroup,
// fill_loops.cpp): every span with a column in the frame, the first cut by
// the frame's left edge and the last by its right edge or by the row's end,
// where the row's last span (lastSpan[r], -1 if it is not among them) has
// the set-up over XRight - s of its length toward the row's right end.
// pixels: each row's column 0, s_0 its first start, frameLast its last
// column in the frame; scratch: kMaxGroupRows × N columns that no frame
// shows, N a lane, where a lane draws while its row has no span in the
// frame.
struct TSpanStartGroup {
    const TSpanStartLanes* lanes;
    int lane;
    int64_t to[kMaxGroupRows];
    int64_t lastSpan[kMaxGroupRows];
    TColor* pixels[kMaxGroupRows];
    int64_t firstStart[kMaxGroupRows];
    int64_t frameLast[kMaxGroupRows];
    // The row's right ends and its last span's length XRight - s (>= 1),
    // for the last span's set-up (rows without it: any finite, length 1).
    float rightUZ[kMaxGroupRows], rightVZ[kMaxGroupRows], rightIZ[kMaxGroupRows];
    int64_t lastLength[kMaxGroupRows];
    TColor* scratch;
    const TTexture* texture;
    double affineBound;  // the affine filler's bound of its unchecked loops (fill_row.h)
};

}  // namespace texmap
