// The span loops the two fillers draw with: one set for each instruction set
// the renderer is built for, all giving the same pixels.
#pragma once

#include <cstdint>

#include "row_setup_lanes.h"
#include "span.h"
#include "span_starts.h"

namespace texmap {

struct TFillLoops {
    const char* name;  // the instruction set, as Highway names its targets
    TSpanLoops<2> affine;       // u, v
    TSpanLoops<3> perspective;  // u/z, v/z, 1/z
    // The subdivided filler's span starts of rows side by side
    // (span_starts.h); null: each row steps its own.
    void (*spanStarts)(TSpanStartLanes&);
    // Their spans in the frame, affine.groupRows rows at a time; each row's
    // `to` lowered to the first span it did not draw.
    void (*spanStartGroup)(TSpanStartGroup&);
    // The row set-ups of many rows at once (row_setup_lanes.h); null: each
    // row evaluates its own.
    void (*affineSetUps)(TRowSetUpLanes&);
    void (*perspectiveSetUps)(TRowSetUpLanes&);
    // The texel of the perspective pixel at each row's left end (the
    // subdivided filler's first span start), in the same lanes: an index
    // into the texture's colours as a whole float where the loop decided it,
    // -1 where the column loop must; null: the column loop, row by row.
    void (*firstStartTexels)(TRowSetUpLanes&);
    // The most rows spanStarts takes side by side (TSpanStartLanes::rows: this
    // or kMinStartRows, which every loop takes).
    int startRows = kMinStartRows;
};

// The fastest loops this processor runs: Highway's runtime dispatch where
// the build has it, otherwise the build's own instruction set.
const TFillLoops& ProcessorFillLoops();

// The same loops, every row drawn on its own (the span starts and the row
// set-ups too).
TFillLoops RowByRow(const TFillLoops& loops);

}  // namespace texmap
