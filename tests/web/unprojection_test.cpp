#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "unprojection.h"
#include "vertices.h"

namespace texmap {
namespace {

constexpr int32_t kCentreColumn = 200;
constexpr int32_t kCentreRow = 144;
constexpr int32_t kReach = INT32_MAX / 10;

int64_t ColumnMiss(int32_t x, int32_t depth, int32_t column) {
    return std::llabs(int64_t{ProjectCoordinate(x, depth, kCentreColumn)} - column);
}
int64_t RowMiss(int32_t y, int32_t depth, int32_t row) {
    return std::llabs(int64_t{ProjectCoordinate(-y, depth, kCentreRow)} - row);
}

// Where no value within reach does better than the result among all values
// within `window` of it, the result is the nearest: the projection is
// monotonic in the value, and its steps are at most |depth| / 10 + 1 wide.
const int32_t kSmallDepths[] = {1, 2, 3, 5, 7, 10, 19, 20, 100, 1000, 0, -1, -3, -20, -1000};

TEST(UnprojectionTest, EveryColumnAndRowAroundTheFrameGetsTheNearestValue) {
    for (const int32_t depth : kSmallDepths) {
        const int32_t window = std::abs(depth) / 10 + 2;
        for (int32_t target = -60; target <= 460; ++target) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << ", target " << target);
            const int32_t x = UnprojectX(target, depth, kCentreColumn);
            const int32_t y = UnprojectY(target, depth, kCentreRow);
            for (int32_t other = -window; other <= window; ++other) {
                EXPECT_LE(ColumnMiss(x, depth, target), ColumnMiss(x + other, depth, target)) << "x " << x + other;
                EXPECT_LE(RowMiss(y, depth, target), RowMiss(y + other, depth, target)) << "y " << y + other;
            }
            // At depths of 10 or more every column and row is reached.
            if (std::abs(depth) >= 10) {
                EXPECT_EQ(ColumnMiss(x, depth, target), 0);
                EXPECT_EQ(RowMiss(y, depth, target), 0);
            }
        }
    }
}

struct TReachCase {
    const char* what;
    int32_t target, depth;
    int32_t x, y;
};

// Beyond the reach the product value × 10 would wrap, and the corner would
// jump to the far side of the frame: the values stop at the reach.
const TReachCase kReachCases[] = {
    {"the largest depth, right and below", 390, INT32_MAX, kReach, -kReach},
    {"the largest depth, left and above", 10, INT32_MAX, -kReach, kReach},
    {"the smallest depth", 390, INT32_MIN, -kReach, kReach},
    // The last 32-bit column is within reach at depth 1: 214748344 × 10 + 200
    // lies 7 short of it (the row's centre is 144).
    {"a pointer at the last 32-bit column", INT32_MAX, 1, 214748344, -214748350},
    {"a pointer at the first 32-bit column, beyond the reach", INT32_MIN, 1, -kReach, kReach},
    {"the centre at any depth", kCentreColumn, INT32_MAX, 0, 0},
};

TEST(UnprojectionTest, StopsAtTheReachWhereTheProjectionWouldWrap) {
    for (const TReachCase& c : kReachCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnprojectX(c.target, c.depth, kCentreColumn), c.x);
        // The row case mirrors the column: rows grow downward, Y upward.
        EXPECT_EQ(UnprojectY(c.target == kCentreColumn ? kCentreRow : c.target, c.depth, kCentreRow), c.y);
    }
}

}  // namespace
}  // namespace texmap
