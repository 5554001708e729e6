// The scan-line table and the edge walk that fills it.
#pragma once

#include <cstdint>

#include "view.h"

namespace texmap {

// One row of the view: the first two crossings of the polygon's edges.
struct TScanLine {
    uint8_t State;   // crossings recorded this pass: 0, 1 or 2
    int32_t XLeft;   // column of the left crossing (x truncated toward zero)
    int32_t XRight;  // column of the right crossing
    float LeftUZ, LeftVZ, LeftIZ;     // u/z, v/z and 1/z at the left crossing
    float RightUZ, RightVZ, RightIZ;  // the same at the right crossing
};

// Indexed by view row, 0 at the top.
extern TScanLine ScanLines[kMaxViewHeight];

// Puts every row of the view back to State 0; nothing else is touched.
void ClearScanLines();

// Walks the edge between Vertices[a] and Vertices[b] down the rows of the
// view and records its crossings. ScanEdge(a, b) and ScanEdge(b, a) have the
// same effect. Raises EFloatError on a corner of depth 0 or a crossing whose
// column does not fit 32 bits.
void ScanEdge(int32_t a, int32_t b);

}  // namespace texmap
