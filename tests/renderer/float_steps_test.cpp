// The fast-forward of a running float sum against the plain loop it replaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bit_pattern.h"
#include "float_steps.h"

namespace texmap::test {
namespace {

uint32_t Bits(float f) { return BitCast<uint32_t>(f); }

// The plain loop. A step that changes nothing changes nothing again, so the
// loop may stop there: that is what makes counts in the billions checkable.
// `changed` tells how many additions changed the value.
float PlainLoop(float value, float step, uint64_t count, uint64_t* changed = nullptr) {
    uint64_t i = 0;
    for (; i < count; ++i) {
        const float next = value + step;
        if (Bits(next) == Bits(value)) break;
        value = next;
    }
    if (changed) *changed = i;
    return value;
}

// Runs the plain loop once up to the last checkpoint and compares RepeatAdd
// at every checkpoint on the way: every count 0 .. 64, then a spread of
// larger ones up to `maxCount`.
void ExpectSameAsLoop(float start, float step, uint64_t maxCount) {
    std::vector<uint64_t> checkpoints;
    for (uint64_t k = 0; k <= 64 && k <= maxCount; ++k) checkpoints.push_back(k);
    for (uint64_t k = 100; k < maxCount; k = k * 3 + 1) checkpoints.push_back(k);
    if (maxCount > 64) checkpoints.push_back(maxCount);

    float value = start;
    uint64_t done = 0;
    for (uint64_t k : checkpoints) {
        for (; done < k; ++done) value += step;
        const float fast = RepeatAdd(start, step, k);
        if (Bits(fast) != Bits(value) && !(std::isnan(fast) && std::isnan(value))) {
            ADD_FAILURE() << std::hexfloat << "start " << start << " step " << step << " count " << k << ": loop "
                          << value << ", RepeatAdd " << fast;
            return;
        }
    }
}

float Ulp(float x) {
    const float a = std::fabs(x);
    if (a >= std::numeric_limits<float>::max()) return 0x1p104f;
    return std::nextafter(a, std::numeric_limits<float>::infinity()) - a;
}

// Starts on, just below and just above the places where the spacing changes.
std::vector<float> HardStarts() {
    std::vector<float> starts = {0.0f, -0.0f, 0x1p-149f, 0x1p-148f, 3 * 0x1p-149f, 0x1.fffffcp-127f, 0x1p-126f,
                                 0x1p-125f, 0x1p-124f, 0.1f, 0.5f, 1.0f, 1.5f, 3.0f, 0x1p23f, 0x1p24f, 0x1p25f,
                                 2147483648.0f, 0x1p100f, 0x1p127f, std::numeric_limits<float>::max()};
    std::vector<float> all;
    for (float s : starts) {
        for (float v : {s, std::nextafter(s, 0.0f), std::nextafter(s, 1e38f)}) {
            all.push_back(v);
            all.push_back(-v);
        }
    }
    return all;
}

// Steps as multiples of the start's spacing: halves and one-and-a-halves
// make ties, the others sit on either side of them.
const float kStepsInUlps[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f, 3.5f, 0.5f + 0x1p-20f,
                              0.5f - 0x1p-20f, 1.0f / 3, 7.0f, 1000.5f, 0x1p20f, 0x1p26f};

TEST(RepeatAdd, MatchesTheLoopOnHardCases) {
    for (float start : HardStarts()) {
        const float ulp = Ulp(start);
        std::vector<float> steps;
        for (float k : kStepsInUlps) {
            steps.push_back(k * ulp);
            steps.push_back(k * 2 * ulp);  // the spacing of the binade above
            steps.push_back(k * ulp / 2);  // and of the one below
        }
        // Cancellation to zero, a step the size of the start, the smallest steps.
        for (float s : {-start, start, start / 2, -start / 2, 0x1p-149f, 0x1p-126f, 1.0f, 0.1f}) steps.push_back(s);
        for (float step : steps) {
            if (step == 0 || !std::isfinite(step)) continue;
            ExpectSameAsLoop(start, step, 3000);
            ExpectSameAsLoop(start, -step, 3000);
        }
    }
}

TEST(RepeatAdd, MatchesTheLoopOnRandomCases) {
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 3000; ++i) {
        float start;
        do start = BitCast<float>(static_cast<uint32_t>(random()));
        while (!std::isfinite(start));
        float step;
        if (i % 3 == 0) {
            // Any float at all.
            do step = BitCast<float>(static_cast<uint32_t>(random()));
            while (!std::isfinite(step) || step == 0);
        } else {
            // Near the start's own scale, where the walk moves for long.
            const int shift = static_cast<int>(random() % 30);
            step = std::ldexp(start, -shift) * (1.0f + static_cast<float>(random() % 1000) / 997.0f);
            if (random() & 1) step = -step;
            if (step == 0 || !std::isfinite(step)) step = 0x1p-149f;
        }
        ExpectSameAsLoop(start, step, 1 + random() % 5000);
    }
}

struct TKnownCase {
    float start, step;
    uint64_t count;
    float expected;
};

TEST(RepeatAdd, GivesKnownValues) {
    const float maxFloat = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    const TKnownCase cases[] = {
        {1.0f, 0x1p-24f, 1000000000, 1.0f},                  // half an ulp, even start: fixed at once
        {1.0f + 0x1p-23f, 0x1p-24f, 1000000000, 1.0f + 0x1p-22f},  // odd start: one step to even, then fixed
        {0.0f, 1.0f, 4000000000u, 16777216.0f},              // 2^24 + 1 rounds back to 2^24
        {-16777216.0f, 1.0f, 4000000000u, 16777216.0f},      // through zero and up to the same place
        {5.0f, -5.0f, 1, 0.0f},                              // exact cancellation is +0
        {-0.0f, 0x1p-149f, 3, 3 * 0x1p-149f},                // subnormals add exactly
        {0x1p-126f, -0x1p-149f, 2, 0x1.fffff8p-127f},        // down into the subnormals
        {0x1p127f, 0x1p104f, (uint64_t{1} << 23) - 1, maxFloat},
        {0x1p127f, 0x1p104f, uint64_t{1} << 23, inf},        // one ulp past the largest float
        {maxFloat, 0x1p103f, 1, inf},                        // the tie rounds to even: 2^128
        {maxFloat, 0x1p102f, 5000000000u, maxFloat},
        {-maxFloat, -0x1p103f, 1, -inf},
        {inf, -1.0f, 10, inf},
        {1.0f, 0.0f, 10, 1.0f},
        {-0.0f, 0.0f, 1, 0.0f},
        {-0.0f, -0.0f, 7, -0.0f},
        {2.0f, 3.0f, 0, 2.0f},
        {-0.0f, 1.0f, 0, -0.0f},
    };
    for (const TKnownCase& c : cases) {
        const float got = RepeatAdd(c.start, c.step, c.count);
        EXPECT_EQ(Bits(got), Bits(c.expected)) << std::hexfloat << c.start << " + " << c.step << " × " << c.count
                                                << " gave " << got;
    }
    EXPECT_TRUE(std::isnan(RepeatAdd(-inf, inf, 5)));
    EXPECT_TRUE(std::isnan(RepeatAdd(std::numeric_limits<float>::quiet_NaN(), 1.0f, 5)));
}

// Counts of 10^8 up to beyond 2^32, on trajectories that keep moving for
// tens of millions of additions before they settle; the loop runs the slow
// way (up to where its value stops changing).
TEST(RepeatAdd, MatchesTheLoopOnLongCounts) {
    const struct {
        float start, step;
    } walks[] = {
        {-16777216.0f, 1.0f},        // about 2^25 additions before it settles
        {0.0f, 0.1f},
        {-3.0e6f, 0.3f},
        {100.0f, -0x1.8p-17f},       // 1½ ulps of the start, downward through zero
        {-0.0f, 0x1p-149f},          // up from the subnormals
        {1.0e-30f, 1.0e-37f},
        {-2147483648.0f, 200.5f},    // a far column, in steps below one ulp of it
    };
    const uint64_t counts[] = {100000000, 1000000000, 4000000000u, 4294967295u, 4294967296u + 17};
    for (const auto& walk : walks) {
        uint64_t moving = 0;
        const float settled = PlainLoop(walk.start, walk.step, counts[std::size(counts) - 1], &moving);
        EXPECT_GT(moving, uint64_t{1000000}) << "a walk that settles early tests little";
        for (uint64_t count : counts) {
            const float loop = count >= moving ? settled : PlainLoop(walk.start, walk.step, count);
            EXPECT_EQ(Bits(RepeatAdd(walk.start, walk.step, count)), Bits(loop))
                << std::hexfloat << walk.start << " + " << walk.step << " × " << count;
        }
    }
}

}  // namespace
}  // namespace texmap::test
