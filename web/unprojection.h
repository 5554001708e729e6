// The inverse of the corner projection, for dragging a corner on the frame.
#pragma once

#include <cstdint>

namespace texmap {

// The model X whose projection at `depth` (ProjectCoordinate with the view's
// centre column) lands on frame column `column`, or as near to it as an
// X within reach gets; of two equally near, the one nearer the exact inverse.
// UnprojectY is the same for a row, whose projection is of −Y.
//
// The result stays within ±214748364, where value × 10 does not wrap: beyond
// it the corner would jump to the far side of the frame. So a drag always
// gives a valid field value, and at a depth so large that the pointer lies
// beyond that reach the corner stops at its edge.
int32_t UnprojectX(int32_t column, int32_t depth, int32_t centreColumn);
int32_t UnprojectY(int32_t row, int32_t depth, int32_t centreRow);

}  // namespace texmap
