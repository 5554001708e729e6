#include "vertices.h"

#include <limits>

#include "view.h"

namespace texmap {

namespace {

// Two's-complement wrap-around of a 64-bit value into 32 bits (well defined
// in C++20); the projection's products and sums wrap rather than overflow.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

int32_t DivTowardZero(int32_t dividend, int32_t divisor) {
    // The one quotient that does not fit: wrap it as the hardware would.
    if (dividend == std::numeric_limits<int32_t>::min() && divisor == -1) return dividend;
    return dividend / divisor;
}

}  // namespace

int32_t ProjectCoordinate(int32_t value, int32_t depth, int32_t centre) {
    int32_t divisor = depth == 0 ? 1 : depth;
    return Wrap(int64_t{DivTowardZero(Wrap(int64_t{value} * 10), divisor)} + centre);
}

void SetupVertices(const int32_t (&coords)[12], int32_t repeat) {
    for (int n = 0; n < 4; ++n) {
        Vertices[n].X = coords[3 * n];
        Vertices[n].Y = coords[3 * n + 1];
        Vertices[n].Z = coords[3 * n + 2];
    }

    // Texture columns run from corner 1 toward corner 2, rows toward corner 4.
    const float r = static_cast<float>(repeat);
    const float u[4] = {0, r, r, 0};
    const float v[4] = {0, 0, r, r};
    for (int n = 0; n < 4; ++n) {
        Vertices[n].U = u[n];
        Vertices[n].V = v[n];
    }

    for (TVertex& vertex : Vertices) {
        vertex.SX = ProjectCoordinate(vertex.X, vertex.Z, ViewCenterX);
        // −INT_MIN wraps to INT_MIN, like every other product here.
        vertex.SY = ProjectCoordinate(Wrap(-int64_t{vertex.Y}), vertex.Z, ViewCenterY);
    }
}

}  // namespace texmap
