// The set-up formulas' double path against the 64-bit formulas themselves:
// the same float, or the same error, for every input, above all next to the
// points halfway between two floats, where the double path must hand over.
#include <gtest/gtest.h>
#include <hwy/tests/hwy_gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bit_pattern.h"
#include "extended.h"
#include "fill_loops.h"
#include "float_error.h"
#include "row_setup.h"
#include "row_setup_lanes.h"
#include "set_up_formulas.h"
#include "span.h"
#include "texel_products.h"

namespace texmap::test {
namespace {

// A stored float's bits, or the error raised instead (as a negative code).
template <class TFormula>
int64_t Outcome(TFormula&& formula) {
    try {
        return BitCast<uint32_t>(formula());
    } catch (const EFloatError& e) {
        return -1 - static_cast<int64_t>(e.Fault());
    }
}

void ExpectQuotient(float a, float b) {
    EXPECT_EQ(Outcome([&] { return StoredQuotient<true>(a, b); }),
              Outcome([&] { return StoreFloat(DivideExtended(a, b)); }))
        << std::hexfloat << a << " / " << b;
}

void ExpectReciprocal(int64_t n) {
    EXPECT_EQ(Outcome([&] { return StoredReciprocal<true>(n); }),
              Outcome([&] { return StoreFloat(Extended(1) / static_cast<Extended>(n)); }))
        << "1 / " << n;
}

void ExpectDifferenceTimes(float right, float left, float r) {
    EXPECT_EQ(Outcome([&] { return StoredDifferenceTimes<true>(right, left, r); }),
              Outcome([&] { return StoreFloat((Extended{right} - Extended{left}) * r); }))
        << std::hexfloat << "(" << right << " - " << left << ") * " << r;
}

void ExpectDifferenceOver(float right, float left, int64_t n) {
    EXPECT_EQ(Outcome([&] { return StoredDifferenceOver<true>(right, left, n); }),
              Outcome([&] { return StoreFloat((Extended{right} - Extended{left}) / static_cast<Extended>(n)); }))
        << std::hexfloat << "(" << right << " - " << left << ") / " << n;
}

// right - left = value exactly, for a value of up to 48 significant bits:
// its top 24 bits in right, the rest (negated) in left.
void SplitDifference(double value, float& right, float& left) {
    right = static_cast<float>(value);
    left = static_cast<float>(double{right} - value);
    ASSERT_EQ(double{right} - double{left}, value);
}

TEST(SetUpFormulas, HandOverAtAndNextToHalfwayPoints) {
    const float kMax = std::numeric_limits<float>::max();
    int refused = 0;
    // Quotients (R - L) / n and products (R - L) × r that are exactly halfway
    // between two floats, one unit of the difference's last bit off it either
    // way, and at powers of two, where the floats below are twice as dense.
    for (int64_t n : {int64_t{3}, int64_t{5}, int64_t{7}, int64_t{999}, int64_t{65537}, int64_t{1000001}}) {
        for (int e : {-100, -60, 0, 40, 100}) {
            for (double halfway : {0x1.000001p0, 0x1.800003p0, 0x1.fffffep0 + 0x1p-24, 0x1.0p0 - 0x1p-25}) {
                const double q = std::ldexp(halfway, e);
                float stored;
                refused += !RoundsAsFormula(q, stored);
                double value = q * static_cast<double>(n);
                float right, left;
                SplitDifference(value, right, left);
                ExpectDifferenceOver(right, left, n);
                ExpectDifferenceOver(-right, -left, n);
                ExpectDifferenceOver(std::nextafter(right, 0.0f), left, n);
                ExpectDifferenceOver(std::nextafter(right, kMax), left, n);
                ExpectDifferenceOver(right, std::nextafter(left, kMax), n);
                ExpectDifferenceOver(right, std::nextafter(left, -kMax), n);
                const float r = 1.0f / static_cast<float>(n);
                ExpectDifferenceTimes(right, left, r);
                ExpectDifferenceTimes(std::nextafter(right, kMax), left, r);
                ExpectDifferenceTimes(right, std::nextafter(left, -kMax), r);
            }
        }
    }
    // Products of a float and 3 that land halfway: 3 V = m, odd, of 25 bits (2^24 + 5 is a multiple of 3).
    for (int64_t m = (int64_t{1} << 24) + 5; m < (int64_t{1} << 24) + 3000; m += 6) {
        const float v = static_cast<float>(m / 3);
        ASSERT_EQ(double{v} * 3, static_cast<double>(m));
        float stored;
        refused += !RoundsAsFormula(double{v} * 3, stored);
        ExpectDifferenceTimes(v, 0.0f, 3.0f);
        ExpectDifferenceTimes(v, 0x1p-30f, 3.0f);
        ExpectDifferenceTimes(v, -0x1p-30f, 3.0f);
        ExpectQuotient(v, 1.0f / 3.0f);
    }
    EXPECT_GT(refused, 500);  // the hand-over was exercised, not only the fast path
}

// Where RoundsAsFormula takes q's float, every 64-bit value within
// 2^-51 |q| of q (where step 3 puts the formula's) rounds to that float:
// next to the points halfway between two floats, next to floats, and at
// the ends of the binades, from the smallest normal float to the largest.
TEST(SetUpFormulas, TakeAFloatOnlyWhereEveryNearbyValueRoundsToIt) {
    int taken = 0, refused = 0;
    for (int e : {-126, -125, -1, 0, 1, 100, 126, 127}) {
        const double power = std::ldexp(1.0, e);
        const double d = std::ldexp(1.0, e - 52);  // q's spacing in this binade
        const double floatStep = std::ldexp(1.0, e - 23);
        // A float's place, the point halfway above it, and 2^(e+1) seen from below.
        for (double centre : {power, power + floatStep, power + floatStep / 2, power + 5 * floatStep / 2,
                              2 * power - floatStep / 2, 2 * power - floatStep}) {
            for (int k = -40; k <= 40; ++k) {
                const double q = centre + k * d;
                for (double sign : {1.0, -1.0}) {
                    float stored;
                    if (!RoundsAsFormula(sign * q, stored)) {
                        ++refused;
                        continue;
                    }
                    ++taken;
                    for (double t : {-0.99, -0.5, 0.5, 0.99}) {
                        const Extended nearby = Extended(sign * q) + Extended(sign * q) * Extended(t * 0x1p-51);
                        ASSERT_EQ(BitCast<uint32_t>(static_cast<float>(nearby)), BitCast<uint32_t>(stored))
                            << std::hexfloat << sign * q << " and " << t;
                    }
                }
            }
        }
    }
    EXPECT_GT(taken, 1000);
    EXPECT_GT(refused, 100);  // next to the halfway points
}

TEST(SetUpFormulas, MatchTheFormulasOnEdgesAndErrors) {
    const float kMax = std::numeric_limits<float>::max();
    const float kInf = std::numeric_limits<float>::infinity();
    const float kTiny = std::numeric_limits<float>::denorm_min();
    const float kEdges[] = {0.0f, -0.0f, kTiny, -kTiny, 0x1p-126f, 0x1.fffffcp-127f, 1.0f, -1.0f, 0x1.fffffep-1f,
                            3.0f, 1e-30f, kMax, -kMax, 0x1p127f, kInf, -kInf};
    for (float a : kEdges)
        for (float b : kEdges) {
            ExpectQuotient(a, b);
            ExpectDifferenceTimes(a, b, 0.5f);
            ExpectDifferenceTimes(a, b, 3.0f);
            ExpectDifferenceTimes(a, b, kTiny);
            ExpectDifferenceOver(a, b, 1);
            ExpectDifferenceOver(a, b, -7);
            ExpectDifferenceOver(a, b, int64_t{1} << 32);
        }
    for (int64_t n : {int64_t{1}, int64_t{-1}, int64_t{3}, int64_t{(1 << 24) + 1}, (int64_t{1} << 32) - 1,
                      -(int64_t{1} << 32) + 1, (int64_t{1} << 33) - 1})
        ExpectReciprocal(n);
}

TEST(SetUpFormulas, MatchTheFormulasOnRandomOperands) {
    std::mt19937_64 random(2026);
    const auto anyFloat = [&] {
        float f;
        do f = BitCast<float>(static_cast<uint32_t>(random())); while (!std::isfinite(f));
        return f;
    };
    // Operands of like magnitude too, where the difference cancels.
    const auto near = [&](float x) { return BitCast<float>(BitCast<uint32_t>(x) + static_cast<uint32_t>(random() % 64)); };
    for (int i = 0; i < 200000; ++i) {
        const float a = anyFloat(), b = i % 2 ? anyFloat() : near(a);
        const int64_t n = static_cast<int64_t>(random() % (uint64_t{1} << (1 + i % 33))) + 1;
        ExpectQuotient(a, b);
        ExpectReciprocal(n);
        ExpectDifferenceTimes(a, b, anyFloat());
        ExpectDifferenceOver(a, b, i % 3 ? n : -n);
        if (HasFailure()) return;
    }
}

// The set-up loops of rows side by side (row_setup_lanes.h), on each target
// that has them: every value a row's lanes decide is the float its formula
// stores, and a row whose formulas raise is never wholly decided.
class RowSetUpLanesTest : public hwy::TestWithParamTarget {
protected:
    // Each row's set-up as a filler takes it: from the lanes where all were
    // decided, else by the formulas themselves; `decided` counts the former.
    template <int N, class TFormulas>
    static void ExpectRowsAsFormulas(void (*loop)(TRowSetUpLanes&), const std::vector<TScanLine>& rows,
                                     TFormulas&& formulas, int& decided) {
        for (size_t first = 0; first < rows.size(); first += kSetUpRows) {
            TRowSetUpLanes lanes;
            lanes.rows = rows.data() + first;
            lanes.count = static_cast<int>(std::min<size_t>(kSetUpRows, rows.size() - first));
            loop(lanes);
            for (int r = 0; r < lanes.count; ++r) {
                const TScanLine& row = lanes.rows[r];
                bool all = true;
                for (int i = 0; i < N; ++i) all = all && !std::isnan(lanes.values[i][r]);
                float expected[N];
                try {
                    formulas(row, expected);
                } catch (const EFloatError&) {
                    EXPECT_FALSE(all) << "a row whose set-up raises, decided: " << first + r;
                    continue;
                }
                if (!all) continue;
                ++decided;
                for (int i = 0; i < N; ++i)
                    EXPECT_EQ(BitCast<uint32_t>(lanes.values[i][r]), BitCast<uint32_t>(expected[i]))
                        << "row " << first + r << ", value " << i << std::hexfloat << ": " << row.LeftUZ << " "
                        << row.LeftVZ << " " << row.LeftIZ << " / " << row.RightUZ << " " << row.RightVZ << " "
                        << row.RightIZ << ", n = " << int64_t{row.XRight} - row.XLeft;
            }
        }
    }

    // The texels of the rows' first span starts: each one decided is the
    // perspective column's at the row's left ends, and a row whose column
    // raises is never decided.
    static void ExpectFirstStartTexelsAsColumns(const std::vector<TScanLine>& rows, int& decided) {
        for (size_t first = 0; first < rows.size(); first += kSetUpRows) {
            TRowSetUpLanes lanes;
            lanes.rows = rows.data() + first;
            lanes.count = static_cast<int>(std::min<size_t>(kSetUpRows, rows.size() - first));
            ProcessorFillLoops().firstStartTexels(lanes);
            for (int r = 0; r < lanes.count; ++r) {
                const TScanLine& row = lanes.rows[r];
                const float given = lanes.values[0][r];
                int32_t expected;
                try {
                    const TColumnProducts k = PerspectiveColumnProducts(row.LeftUZ, row.LeftVZ, row.LeftIZ);
                    expected = TexelIndex(k.ku) * kTextureSize + TexelIndex(k.kv);
                } catch (const EFloatError&) {
                    EXPECT_EQ(given, -1.0f) << "a row whose first pixel raises, decided: " << first + r;
                    continue;
                }
                if (given == -1.0f) continue;
                ++decided;
                EXPECT_EQ(given, static_cast<float>(expected))
                    << "row " << first + r << std::hexfloat << ": " << row.LeftUZ << " " << row.LeftVZ << " "
                    << row.LeftIZ;
            }
        }
    }

    static void ExpectBothAsFormulas(const std::vector<TScanLine>& rows, int& affine, int& perspective) {
        const TFillLoops& loops = ProcessorFillLoops();
        ExpectRowsAsFormulas<4>(loops.affineSetUps, rows, [](const TScanLine& row, float (&out)[4]) {
            const TAffineRowSetup setup = AffineRowSetup(row);
            out[0] = setup.u, out[1] = setup.v, out[2] = setup.du, out[3] = setup.dv;
        }, affine);
        ExpectRowsAsFormulas<3>(loops.perspectiveSetUps, rows, [](const TScanLine& row, float (&out)[3]) {
            const TPerspectiveSteps steps = PerspectiveRowSteps(row);
            out[0] = steps.duz, out[1] = steps.dvz, out[2] = steps.diz;
        }, perspective);
    }
};
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(RowSetUpLanesTest);

TEST_P(RowSetUpLanesTest, DecideOnlyTheFormulasFloats) {
    if (ProcessorFillLoops().affineSetUps == nullptr) GTEST_SKIP() << "no set-up loops here";
    const float kMax = std::numeric_limits<float>::max();
    const float kInf = std::numeric_limits<float>::infinity();
    const float kTiny = std::numeric_limits<float>::denorm_min();
    const float kEdges[] = {0.0f, -0.0f, kTiny, 0x1p-126f, 1.0f, -1.0f, 0x1.fffffep-1f, 3.0f, 1e-30f, kMax, -kMax,
                            kInf, std::numeric_limits<float>::quiet_NaN()};
    std::vector<TScanLine> rows;
    // Edges: zero and non-finite divisors, overflowing quotients and steps, subnormal results.
    int i = 0;
    for (float a : kEdges)
        for (float b : kEdges) {
            const int32_t n = (i++ % 3 == 0) ? 1 : 1000003;
            rows.push_back({2, -n / 2, n - n / 2, a, b, b, b, a, a});
            rows.push_back({2, 0, n, a, 1.0f, b, -a, 3.0f, 1.0f});
        }
    // Quotients and steps exactly halfway between two floats, and next to
    // them: (1 + 2^-24 k) / 1 over n = 2^m, where the double is exact and the
    // lanes must leave the tie to the formula.
    for (int k = -4; k <= 4; ++k)
        for (int m = 0; m < 6; ++m) {
            const float right = 1.0f + static_cast<float>(k) * 0x1p-23f;
            rows.push_back({2, 0, 1 << m, 0.5f, 0.0f, 1.0f, right * 0x1.000002p0f, right, 1.0f});
            rows.push_back({2, 0, 1 << m, 1.0f, 3.0f, 3.0f, 0x1.000001p0f, 1.0f, 1.0f});
        }
    // Differences over n and times 1 / n next to the halfway points, as
    // HandOverAtAndNextToHalfwayPoints builds them (1 / z = 1 at both ends,
    // so that u = u/z).
    for (int32_t n : {3, 7, 999, 65537, 1000001}) {
        for (int e : {-100, 0, 40}) {
            for (double halfway : {0x1.000001p0, 0x1.800003p0, 0x1.fffffep0 + 0x1p-24, 0x1.0p0 - 0x1p-25}) {
                float right, left;
                SplitDifference(std::ldexp(halfway, e) * n, right, left);
                for (float r : {right, std::nextafter(right, 0.0f), std::nextafter(right, kMax)})
                    for (float l : {left, std::nextafter(left, kMax), std::nextafter(left, -kMax)})
                        rows.push_back({2, 5, 5 + n, l, -l, 1.0f, r, -r, 1.0f});
            }
        }
    }
    // A step (R - L) × r whose double, rounded to a float, is not the 64-bit
    // product's float (found by a search over random rows): the lanes must
    // leave it to the formula.
    rows.push_back({2, 5, 5 + 150065, 0x1.4f140cp-26f, 0.0f, 1.0f, 0x1.f414dap+0f, 0.0f, 1.0f});
    // Random floats of every magnitude, and rows of like ends, where the differences cancel.
    std::mt19937_64 random(2027);
    const auto anyFloat = [&] { return BitCast<float>(static_cast<uint32_t>(random())); };
    for (int r = 0; r < 20000; ++r) {
        const int32_t left = static_cast<int32_t>(random() % 2000) - 1000;
        const int32_t n = static_cast<int32_t>(1 + random() % (r % 2 ? 400 : 1u << 30));
        if (r % 2) {
            const float iz = 0.01f + static_cast<float>(random() % 1000) / 1000.0f;
            rows.push_back({2, left, left + n, iz * static_cast<float>(random() % 9), iz * 0.5f, iz,
                            iz * 7.0f, iz * static_cast<float>(random() % 5), iz * 0.75f});
        } else {
            rows.push_back({2, left, left + n, anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat()});
        }
    }
    int affine = 0, perspective = 0, texels = 0;
    ExpectBothAsFormulas(rows, affine, perspective);
    ExpectFirstStartTexelsAsColumns(rows, texels);
    // Not a test that trivially passes: the ordinary rows are decided.
    EXPECT_GT(affine, 9000);
    EXPECT_GT(perspective, 9000);
    // The texels too, where the rows' u and v at their left ends lie
    // inside texels (a vector of rows is decided whole or not at all, and
    // the rows above start on texel boundaries or at random).
    std::vector<TScanLine> inside;
    for (int r = 0; r < 4000; ++r) {
        const float iz = 0.01f + static_cast<float>(random() % 1000) / 1000.0f;
        const auto coordinate = [&] { return iz * (static_cast<float>(random() % 4000) + 0.5f) / 127.0f; };
        inside.push_back({2, 0, 100, coordinate(), coordinate(), iz, 0.0f, 0.0f, 1.0f});
    }
    ExpectFirstStartTexelsAsColumns(inside, texels);
    EXPECT_GT(texels, 3000);
}

}  // namespace
}  // namespace texmap::test
