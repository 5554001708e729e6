// The polygon's four corners, their texture coordinates and their projection.
#pragma once

#include <cstdint>

#include "renderer_state.h"

namespace texmap {

// Takes over the twelve coordinates (corner 1 X, Y, Z, corner 2 X, Y, Z, …)
// into Vertices, gives the corners the texture coordinates 0 or `repeat` and
// projects them onto the view.
void SetupVertices(const int32_t (&coords)[12], int32_t repeat);

// The projection of one coordinate: (value × 10) div depth + centre, where a
// depth of 0 divides by 1. Everything wraps as 32-bit two's complement, and
// INT_MIN div −1 gives INT_MIN.
int32_t ProjectCoordinate(int32_t value, int32_t depth, int32_t centre);

}  // namespace texmap
