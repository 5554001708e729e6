// The scan-line table and the edge walk that fills it.
#pragma once

#include <cstdint>

#include "renderer_state.h"
#include "view.h"

namespace texmap {

// Puts rows 0 .. viewHeight − 1 of the table back to State 0; nothing else
// is touched. Without arguments: ScanLines, the rows of the view.
void ClearScanLines(TScanLine* table, int32_t viewHeight);
void ClearScanLines();

// Walks the edge between vertices[a] and vertices[b] down rows
// 0 .. viewHeight − 1 and records its crossings into the table. ScanEdge(a, b)
// and ScanEdge(b, a) have the same effect. Raises EFloatError on a corner of
// depth 0 or a crossing whose column does not fit 32 bits. Without the
// corners and the table: between Vertices[a] and Vertices[b], into
// ScanLines, over the rows of the view.
void ScanEdge(const TVertex (&vertices)[4], int32_t a, int32_t b, TScanLine* table, int32_t viewHeight);
void ScanEdge(int32_t a, int32_t b);

// The polygon's four edges in the order a pass walks them: corner 1 to 2,
// 2 to 3, 3 to 4 and 4 back to 1, each as scanEdge(a, b). The renderer's
// pass, the step-by-step reference and the tests all walk them here.
template <class TScanEdge>
void ScanPolygonEdges(TScanEdge&& scanEdge) {
    scanEdge(0, 1);
    scanEdge(1, 2);
    scanEdge(2, 3);
    scanEdge(3, 0);
}

}  // namespace texmap
