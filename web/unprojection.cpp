#include "unprojection.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "vertices.h"

namespace texmap {

namespace {

// The largest magnitude whose product with 10 does not wrap: beyond it the
// projection jumps to the far side of the frame, so a drag stops there.
constexpr int64_t kReach = std::numeric_limits<int32_t>::max() / 10;

int64_t ClampReach(int64_t v) { return v < -kReach ? -kReach : v > kReach ? kReach : v; }

// sign is +1 for a column (X projects) and -1 for a row (-Y projects).
int32_t Unproject(int32_t target, int32_t depth, int32_t centre, int sign) {
    // The projection is (value * 10) div depth + centre, so the exact inverse
    // is (target - centre) * depth / 10. Double carries it to within 2^-20 of
    // a unit wherever it lies within kReach, and it is only a starting point:
    // the division truncates, so the integers around it are tried through the
    // projection itself.
    const double divisor = depth == 0 ? 1.0 : static_cast<double>(depth);
    const double exact = sign * (static_cast<double>(target) - centre) * divisor / 10.0;
    const double limited = std::fmin(std::fmax(exact, -kReach - 2.0), kReach + 2.0);  // NaN cannot arise: all finite
    const int64_t below = static_cast<int64_t>(std::floor(limited));

    int64_t best = ClampReach(below);
    int64_t bestMiss = std::numeric_limits<int64_t>::max();
    double bestOff = 0;
    for (int64_t candidate = below - 1; candidate <= below + 2; ++candidate) {
        const int32_t value = static_cast<int32_t>(ClampReach(candidate));
        const int32_t projected = ProjectCoordinate(sign > 0 ? value : -value, depth, centre);
        const int64_t miss = std::llabs(int64_t{projected} - target);
        const double off = std::fabs(static_cast<double>(value) - exact);
        if (miss < bestMiss || (miss == bestMiss && off < bestOff)) {
            best = value;
            bestMiss = miss;
            bestOff = off;
        }
    }
    return static_cast<int32_t>(best);
}

}  // namespace

int32_t UnprojectX(int32_t column, int32_t depth, int32_t centreColumn) {
    return Unproject(column, depth, centreColumn, +1);
}

int32_t UnprojectY(int32_t row, int32_t depth, int32_t centreRow) { return Unproject(row, depth, centreRow, -1); }

}  // namespace texmap
