// The subdivided filler against the two whole-row fillers it lies between:
// every span length of 1 gives the perspective frame, one longer than every
// row the affine frame but for each row's first pixel (the perspective
// filler's), and every span start's pixel is the perspective frame's; on the
// golden passes (worked examples, adversarial and extreme corners) and on
// random rows, with each Highway target's span loops. Its failures are
// those of its twins.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "bit_pattern.h"
#include "fill_loops.h"
#include "golden_passes.h"
#include "reference_renderer.h"
#include "renderer_fixture.h"
#include "set_up_formulas.h"
#include "texel_products.h"

namespace texmap::test {
namespace {

std::optional<TFloatFault> FaultOf(auto&& run) {
    try {
        TFloatEnvironmentGuard floatEnvironment;
        run();
    } catch (const EFloatError& e) {
        return e.Fault();
    }
    return std::nullopt;
}

struct TFilled {
    std::optional<TFloatFault> fault;
    std::vector<TColor> frame;
};

class SubdividedTest : public RendererTargetTest {
protected:
    // ScanLines into a cleared BackBuffer in the mode.
    static TFilled FillFrame(TRenderMode mode, int32_t spanLength = kDefaultSpanLength) {
        BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
        TFilled filled;
        filled.fault =
            FaultOf([&] { DrawScanLines(mode, ScanLines, *BackBuffer, TextureMap, Loops(), spanLength); });
        filled.frame.assign(BackBuffer->Pixels(),
                            BackBuffer->Pixels() + std::size_t(BackBuffer->Width()) * BackBuffer->Height());
        return filled;
    }

    static TColor At(const TFilled& f, int64_t x, int32_t y) {
        return f.frame[static_cast<std::size_t>(y) * BackBuffer->Width() + static_cast<std::size_t>(x)];
    }

    // The three properties on the table in ScanLines.
    static void ExpectTheProperties() {
        const int32_t width = BackBuffer->Width();
        const TFilled affine = FillFrame(rmAffine);
        const TFilled perspective = FillFrame(rmPerspective);

        // Every column a span start: the perspective filler, failures included.
        const TFilled one = FillFrame(rmSubdivided, 1);
        ASSERT_EQ(one.fault, perspective.fault);
        ASSERT_TRUE(one.frame == perspective.frame) << "span length 1 is not the perspective frame";

        // One span per row: affine but for the row's first pixel. (Rows of
        // more than 2^31 columns have span starts past the first; their
        // second lies right of any frame.)
        if (!affine.fault && !perspective.fault) {
            const TFilled whole = FillFrame(rmSubdivided, INT32_MAX);
            ASSERT_EQ(whole.fault, std::nullopt);
            for (int32_t y = 0; y < BackBuffer->Height(); ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const bool first = HoldsRow(y) && ScanLines[y].XLeft == x;
                    ASSERT_EQ(At(whole, x, y), At(first ? perspective : affine, x, y))
                        << "pixel " << x << ", " << y << (first ? " (the row's first)" : "");
                }
        }

        // Span starts are perspective's pixels.
        if (!perspective.fault)
            for (int32_t span : {2, 3, 16, 64}) {
                const TFilled subdivided = FillFrame(rmSubdivided, span);
                if (subdivided.fault) continue;
                for (int32_t y = 0; y < BackBuffer->Height(); ++y) {
                    if (!HoldsRow(y)) continue;
                    const int64_t left = ScanLines[y].XLeft, right = ScanLines[y].XRight;
                    int64_t x = left < 0 ? left + (-left + span - 1) / span * span : left;
                    for (; x <= std::min<int64_t>(right, width - 1); x += span)
                        ASSERT_EQ(At(subdivided, x, y), At(perspective, x, y))
                            << "span start " << x << ", row " << y << ", span length " << span;
                }
            }
    }

    static bool HoldsRow(int32_t y) { return ScanLines[y].State == 2 && ScanLines[y].XLeft != ScanLines[y].XRight; }
};
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(SubdividedTest);

TEST_P(SubdividedTest, LiesBetweenTheTwoFillersOnTheGoldenPasses) {
    for (const golden::TPass& pass : golden::Passes()) {
        if (pass.Mode != rmPerspective) continue;
        SCOPED_TRACE(pass.Name);
        golden::RunPass(pass);  // its view, table and the labelled texture
        ExpectTheProperties();
        if (HasFatalFailure()) return;
    }
}

TEST_P(SubdividedTest, LiesBetweenTheTwoFillersOnRandomRows) {
    std::mt19937 random(21);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(::testing::Message() << "case " << i);
        ClearScanLines();
        for (int k = 0; k < 12; ++k) {
            const int32_t y = static_cast<int32_t>(random() % ViewHeight);
            const int32_t left = static_cast<int32_t>(random() % 1200) - 600;
            const int32_t right = left + 1 + static_cast<int32_t>(random() % 1000);
            const auto depth = [&] { return 1.0f / static_cast<float>(1 + random() % 50); };
            const float liz = depth(), riz = depth();
            const auto coordinate = [&](float iz) { return static_cast<float>(random() % 17) * 0.5f * iz; };
            ScanLines[y] = Row(left, right, coordinate(liz), coordinate(liz), liz, coordinate(riz), coordinate(riz), riz);
        }
        ExpectTheProperties();
        if (HasFatalFailure()) return;
    }
}

// Rows much longer than the frame with spans longer than it, so that the
// frame lies inside a span or two of every row: the group loop carries the
// values over hundreds of columns left of the frame at once (u crossing
// 1/2 on the way, or not), in rows that start alike or each a column
// further left, and the frame is the reference's.
TEST_P(SubdividedTest, AFrameInsideLongSpansIsTheReferencesFrame) {
    for (const int32_t stagger : {0, 1})
        for (const int32_t span : {300, 1024}) {
            for (const float right : {1.0f, 0.4f}) {
                SCOPED_TRACE(::testing::Message() << "stagger " << stagger << ", span length " << span << ", u at "
                                                  << right);
                ClearScanLines();
                for (int32_t y = 0; y < ViewHeight; ++y)
                    ScanLines[y] = Row(-1800 - stagger * y, 2200, 0, 0.001f * y, 0.2f, right * 0.2f, 0.001f * y, 0.2f);
                const TFilled filled = FillFrame(rmSubdivided, span);
                ASSERT_EQ(filled.fault, std::nullopt);
                TRaster expected;
                expected.SetWidth(ViewWidth);
                expected.SetHeight(ViewHeight);
                reference::DrawSubdivided(ScanLines, expected, span, reference::TOutsideColumns::Unchecked);
                EXPECT_TRUE(std::equal(filled.frame.begin(), filled.frame.end(), expected.Pixels()))
                    << "the frame differs from the reference's";
            }
        }
}

// Rows whose twins fail: the subdivided filler fails where its definition
// meets the twin's failing operation, after the pixels before it.
TEST_P(SubdividedTest, FailsAsItsTwinsDo) {
    constexpr TFloatFault kInvalid = TFloatFault::InvalidOperation;
    constexpr TFloatFault kByZero = TFloatFault::DivisionByZero;
    constexpr TFloatFault kOverflow = TFloatFault::Overflow;
    const float top = std::numeric_limits<float>::max();
    const float nearTop = top - 300 * 0x1p104f;  // 300 ulps below the largest float
    const struct {
        const char* what;
        TScanLine row;
        int32_t span;
        std::optional<TFloatFault> fault;
        int drawn;  // pixels of the row drawn
    } cases[] = {
        // 1/z through 0 at column 1: perspective fails there, every other
        // span length steps over it as affine does (texel columns 1, 0, 127).
        {"1/z 0 at column 1, every column", Row(0, 2, 1, 0, -1, 1, 0, 1), 1, kByZero, 1},
        {"1/z 0 at column 1, every second", Row(0, 2, 1, 0, -1, 1, 0, 1), 2, std::nullopt, 3},
        {"1/z 0 at column 1, one span", Row(0, 2, 1, 0, -1, 1, 0, 1), 16, std::nullopt, 3},
        // The row's first pixel divides by LeftIZ = 0, as both twins do first.
        {"LeftIZ 0", Row(10, 50, 1, 0, 0, 1, 0, 1), 16, kByZero, 0},
        {"LeftIZ and LeftUZ 0", Row(10, 50, 0, 0, 0, 1, 0, 1), 16, kInvalid, 0},
        // The last span's set-up divides by RightIZ = 0 after its start's pixel.
        {"RightIZ 0", Row(10, 50, 1, 0, 1, 1, 0, 0), 64, kByZero, 1},
        // u = 2^25 at the first pixel, in both twins.
        {"u of 2^25", Row(10, 50, 33554432, 0, 1, 33554432, 0, 1), 16, kInvalid, 0},
        // A step past the float range: the perspective set-up, before any pixel.
        {"a step past the float range", Row(100, 101, -top, 0, 1, top, 0, 1), 16, kOverflow, 0},
        // The running u/z passes the float range at column 301 (steps of
        // 0.6 ulp round up to 1): perspective fails after column 300, the
        // subdivided filler in the set-up of the span that ends past it,
        // after that span's start.
        {"u/z past the float range, every column", Row(0, 500, nearTop, 0, top, top, 0, top), 1, kOverflow, 301},
        {"u/z past the float range, every 16", Row(0, 500, nearTop, 0, top, top, 0, top), 16, kOverflow, 289},
        {"u/z past the float range, one span", Row(0, 500, nearTop, 0, top, top, 0, top), 1000, kOverflow, 1},
        // Spans longer than the longest the rows are held for: a row of one
        // span is set up as the affine filler sets it up, its first pixel
        // the perspective filler's.
        {"LeftIZ 0, one long span", Row(10, 50, 1, 0, 0, 1, 0, 1), 16384, kByZero, 0},
        {"RightIZ 0, one long span", Row(10, 50, 1, 0, 1, 1, 0, 0), 16384, kByZero, 1},
        {"u of 2^25, one long span", Row(10, 50, 33554432, 0, 1, 33554432, 0, 1), 16384, kInvalid, 0},
        {"a step past the float range, one long span", Row(100, 101, -top, 0, 1, top, 0, 1), 16384, kOverflow, 0},
        // u = 2^25 at the right end: the affine column past 127 u = 2^31
        // fails (columns 0 .. 20 of the row are drawn), in the frame or
        // after the columns left of it (30 .. 40).
        {"u of 2^25 at the right end, one long span", Row(10, 50, 1, 0, 1, 33554432, 0, 1), 16384, kInvalid, 21},
        {"starting left of the frame, one long span", Row(-30, 50, 1, 0, 1, 33554432, 0, 1), 16384, kInvalid, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearScanLines();
        ScanLines[7] = c.row;
        const TFilled filled = FillFrame(rmSubdivided, c.span);
        EXPECT_EQ(filled.fault, c.fault);
        int drawn = 0;
        for (int32_t x = 0; x < BackBuffer->Width(); ++x) drawn += At(filled, x, 7) != 0;
        EXPECT_EQ(drawn, c.drawn);
        TRaster expected;
        expected.SetWidth(ViewWidth);
        expected.SetHeight(ViewHeight);
        EXPECT_EQ(FaultOf([&] {
                      reference::DrawSubdivided(ScanLines, expected, c.span, reference::TOutsideColumns::Unchecked);
                  }),
                  c.fault);
        EXPECT_TRUE(std::equal(filled.frame.begin(), filled.frame.end(), expected.Pixels()))
            << "the frame differs from the reference's";
    }
}

// Rows are drawn side by side, their full spans ahead of the rest of each
// row: a row that fails before or after such spans still leaves the frame
// of drawing row after row: the rows before it whole, its own pixels up to
// the failure, and the rows after it (whose spans were drawn beside its own)
// black.
TEST_P(SubdividedTest, ARowFailingAmongRowsDrawnSideBySideLeavesTheFrameOfRowAfterRow) {
    const struct {
        const char* what;
        TScanLine row;
        std::vector<int32_t> spans;
        TFloatFault fault;
    } cases[] = {
        // After its full spans: the last span's set-up divides by RightIZ = 0.
        {"in its last span", Row(0, 399, 1, 0.3f, 1, 1, 0.3f, 0), {2, 16, 64}, TFloatFault::DivisionByZero},
        // Before them: 1/z near 0 at the left end makes u past 2^25 in the
        // affine columns of the span that starts left of the frame.
        {"in its first span", Row(-8, 399, 1, 1e-9f, 1e-8f, 1, 0.5f, 1), {16, 64}, TFloatFault::InvalidOperation},
        // A row of one span, drawn at once where no row is held before it
        // (row 0, or every row at N = 1024), else held with the others.
        {"as a row of one span", Row(10, 40, 1, 0.3f, 1, 1, 0.3f, 0), {64, 1024}, TFloatFault::DivisionByZero},
    };
    for (const auto& c : cases) {
        for (int32_t failing : {0, 5, 7}) {
            for (int32_t span : c.spans) {
                SCOPED_TRACE(::testing::Message() << "row " << failing << " fails " << c.what << ", span length " << span);
                ClearScanLines();
                for (int32_t y = 0; y < 12; ++y) ScanLines[y] = Row(-5 - y, 399, 0, 0, 1, 127, 127 - y, 0.5f);
                ScanLines[9] = Row(20, 60, 0, 0, 1, 127, 100, 0.5f);  // one span at N = 64, after the failing row
                ScanLines[failing] = c.row;
                const TFilled filled = FillFrame(rmSubdivided, span);
                EXPECT_EQ(filled.fault, c.fault);
                TRaster expected;
                expected.SetWidth(ViewWidth);
                expected.SetHeight(ViewHeight);
                EXPECT_EQ(FaultOf([&] {
                              reference::DrawSubdivided(ScanLines, expected, span,
                                                        reference::TOutsideColumns::Unchecked);
                          }),
                          c.fault);
                EXPECT_TRUE(std::equal(filled.frame.begin(), filled.frame.end(), expected.Pixels()))
                    << "the frame differs from the reference's";
            }
        }
    }
}

// The buffers the span-start loop writes, `lanes.starts` starts long,
// attached to the lanes (as the subdivided filler attaches its own).
struct TStartLaneBuffers {
    std::vector<float> floats;
    std::vector<int32_t> texels;
    std::vector<uint8_t> undecided;

    explicit TStartLaneBuffers(TSpanStartLanes& lanes)
        : floats(7 * static_cast<size_t>(lanes.starts) * static_cast<size_t>(lanes.rows)),
          texels(static_cast<size_t>(lanes.starts) * static_cast<size_t>(lanes.rows)),
          undecided(static_cast<size_t>(lanes.starts)) {
        const size_t size = static_cast<size_t>(lanes.starts) * static_cast<size_t>(lanes.rows);
        for (int i = 0; i < 3; ++i) lanes.running[i] = floats.data() + i * size;
        for (int i = 0; i < 2; ++i) lanes.quotients[i] = floats.data() + (3 + i) * size;
        for (int i = 0; i < 2; ++i) lanes.spanSteps[i] = floats.data() + (5 + i) * size;
        lanes.texels = texels.data();
        lanes.undecidedSteps = undecided.data();
    }
};

// The span-start loop's running values are the columns' own rounded
// additions, wherever it carries them N columns at once (by the closed form
// in one binade or, for long spans, across a few, or by the walk over
// binades): values whose sums stay in their binade, meet a tie, reach a
// binade's end exactly or just short of it, cross one or many, pass through
// 0, or start at 0, a subnormal or near overflow; each case in every
// lane (so that it decides the loop's choice alone), then all side by side,
// then random values and steps; sixteen rows side by side, and as many as
// the loop takes at most where that is more.
TEST_P(SubdividedTest, TheSpanStartLoopStepsTheRunningValuesAsTheColumnsDo) {
    if (Loops().spanStarts == nullptr) GTEST_SKIP() << "this target steps each row alone";
    constexpr int64_t kStarts = 5;
    const struct {
        float value, step;
    } cases[] = {
        {1.5f, 0x1p-20f},                   // within the binade
        {-1.75f, 0x1p-10f},                 // negative, toward 0, within the binade
        {1.5f, 0x1.8p-24f},                 // three quarters of an ulp: one ulp a step
        {1.5f, 0x1p-25f},                   // a quarter of an ulp: a fixed point
        {1.0f + 0x1p-23f, 0x1p-24f},        // a tie from an odd value
        {1.0f + 0x1p-22f, 0x1p-24f},        // a tie from an even value
        {2.0f - 64 * 0x1p-23f, 0x1p-23f},   // the binade's top exactly at the next start
        {2.0f - 65 * 0x1p-23f, 0x1p-23f},   // one ulp short of it
        {1.25f, -0x1p-10f},                 // down across a binade
        {1.5f, 3.0f},                       // a step larger than the value
        {0.0f, 0x1p-10f},                   // from 0
        {0x1p-140f, 0x1p-145f},             // among the subnormals
        {0x1.8p-125f, 0x1p-140f},           // in the lowest binade tested
        {0x1.fffffep127f, 0x1p104f},        // up to an infinity
        {0.2f, 0.0f},                       // a zero step
        {3.0e-39f, -1.0e-45f},              // a subnormal step
        {1.0f, -0x1p-11f},                  // down through 0 at the 2048th addition, then below it
        {1.0f + 0x1p-23f, 0x1.8p-23f},      // a tie from an odd value, for thousands of steps
        {0x1p-20f, 1.0f},                   // a step of far more than 2^26 ulps: a real addition
        {-0x1p-120f, 0x1.4p-130f},          // up from the negative normals through the subnormals and 0
        {0x1.fcp-111f, 0x1.2p-125f},        // normals whose spacing is a subnormal, across a binade
        // Steps of a few ulps and a fraction across a binade's end, into the
        // coarser spacing and (toward 0) the finer one: the last uniform step.
        {2.0f - 1000 * 0x1p-23f, 2.3125f * 0x1p-23f},
        {2.0f - 1000 * 0x1p-23f, 2.6875f * 0x1p-23f},
        {1.0f + 1000 * 0x1p-23f, -2.3125f * 0x1p-23f},
        {1.0f + 1001 * 0x1p-23f, -2.6875f * 0x1p-23f},
        {1.0f + 1000 * 0x1p-23f, -2.5f * 0x1p-23f},
        // Whole ulps across a binade's end: into a tie in the binade reached
        // (1.5 of its ulps a step), onto its first float exactly, and down
        // onto a binade's first float, then below it.
        {2.0f - 1000 * 0x1p-23f, 3 * 0x1p-23f},
        {2.0f - 1000 * 0x1p-23f, 4 * 0x1p-23f},
        {1.0f + 1000 * 0x1p-23f, -4 * 0x1p-23f},
    };
    constexpr int64_t kCases = static_cast<int64_t>(std::size(cases));
    std::mt19937 random(21);
    for (const int rows : std::set<int>{kMinStartRows, Loops().startRows})  // the rows side by side
    for (int64_t length : {int64_t{16}, int64_t{32}, int64_t{64}, int64_t{255}, int64_t{256}, int64_t{1000},
                           int64_t{1024}, int64_t{4096}}) {
        // -1: the cases side by side; kCases: random values and steps.
        for (int64_t which = -1; which <= kCases; ++which) {
            SCOPED_TRACE(::testing::Message() << rows << " rows, span length " << length << ", case " << which);
            TSpanStartLanes lanes{};
            lanes.length = length;
            lanes.reciprocal = 1.0f / static_cast<float>(length);
            lanes.starts = kStarts;
            lanes.rows = rows;
            for (int r = 0; r < lanes.rows; ++r) {
                // Each row's u/z, v/z and 1/z one case: the same one, or three of them.
                for (int i = 0; i < 3; ++i) {
                    if (which == kCases) {
                        // A value of either sign and any size, its step 2^-4 to 2^-30 of it, either way.
                        const float value = std::ldexp(std::uniform_real_distribution<float>(-1, 1)(random),
                                                       std::uniform_int_distribution<int>(-40, 40)(random));
                        const int below = std::uniform_int_distribution<int>(4, 30)(random);
                        const float step = std::ldexp(value * std::uniform_real_distribution<float>(-1, 1)(random), -below);
                        lanes.values[i][r] = value;
                        lanes.steps[i][r] = step;
                        continue;
                    }
                    const auto& c = cases[which >= 0 ? which : (r + 5 * i) % kCases];
                    lanes.values[i][r] = c.value;
                    lanes.steps[i][r] = c.step;
                }
            }
            TStartLaneBuffers buffers(lanes);
            Loops().spanStarts(lanes);
            for (int r = 0; r < lanes.rows; ++r)
                for (int i = 0; i < 3; ++i) {
                    float value = lanes.values[i][r];
                    for (int64_t j = 0; j < kStarts; ++j) {
                        ASSERT_EQ(BitCast<uint32_t>(lanes.running[i][j * lanes.rows + r]), BitCast<uint32_t>(value))
                            << "row " << r << ", value " << i << ", start " << j;
                        for (int64_t k = 0; k < length; ++k) value += lanes.steps[i][r];
                    }
                }
        }
    }
}

// What the span-start loop decides at a start is the formulas' own: each
// texel the perspective formula's (near 0 as well, where a row starts on an
// edge of u = 0), each quotient and full span's step the set-up formula's
// float, bit for bit. Starts on and next to whole products, products just
// either side of 1/2, zeros of both signs, quotients and steps at the ends
// of the floats' range, and random rows; the rows that
// start at u/z = 0 must be decided there, so that the test cannot pass with
// the loop deciding nothing.
TEST_P(SubdividedTest, TheSpanStartLoopDecidesOnlyTheFormulasValues) {
    if (Loops().spanStarts == nullptr) GTEST_SKIP() << "this target steps each row alone";
    constexpr int64_t kStarts = 4;
    const float iz = 0.2f;
    // u/z whose product 127 × (u/z) / (1/z) lies at the given point.
    const auto at = [&](double product) { return static_cast<float>(product / 127.0 * double{iz}); };
    const float fixed[] = {0.0f, -0.0f, at(0.4999), at(0.5001), at(-0.4999), at(1.0), std::nextafter(at(1.0), 1.0f),
                           std::nextafter(at(1.0), 0.0f), at(-1.0), at(64.0), at(127.5), at(1e-9)};
    // A product whose double estimate lies just below 1 while the formula's is 1 (found by a search).
    const float belowOneUZ = 0x1.628cp-14f, belowOneIZ = 0x1.5fc6e8p-7f;
    std::mt19937 random(23);
    for (const int rows : std::set<int>{kMinStartRows, Loops().startRows})  // the rows side by side
    for (int64_t length : {int64_t{16}, int64_t{64}, int64_t{48}}) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(::testing::Message() << rows << " rows, span length " << length << ", round " << round);
            TSpanStartLanes lanes{};
            lanes.length = length;
            lanes.reciprocal = StoredReciprocal<false>(length);
            lanes.starts = kStarts;
            lanes.rows = rows;
            std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f), step(-0.002f, 0.002f), depth(0.01f, 1.0f);
            for (int r = 0; r < lanes.rows; ++r) {
                const bool onTable = round == 0;
                lanes.values[0][r] = onTable ? fixed[r % std::size(fixed)] : (r % 4 == 0 ? 0.0f : coordinate(random));
                lanes.values[1][r] = onTable ? fixed[(r + 5) % std::size(fixed)] : coordinate(random);
                lanes.values[2][r] = onTable ? iz : depth(random);
                for (int i = 0; i < 3; ++i) lanes.steps[i][r] = onTable && r % 2 == 0 ? 0.0f : step(random) * 0.01f;
            }
            if (round == 1) {
                // Quotients among the subnormals and on a point halfway
                // between two of them, past the largest float, by 1/z = 0,
                // and steps whose products fall below the normal floats.
                struct TEdge {
                    float uz, vz, iz, duz;
                };
                constexpr TEdge kEdges[] = {
                    {0x1p-140f, 0x1p-149f, 0x1.8p3f, 0x1p-149f},     // subnormal quotients
                    {0x1p-126f, 0x1.8p-126f, 0x1p24f, 0.0f},         // 2^-150 exactly, and 1.5 × 2^-150
                    {0x1.000002p-126f, 0x1.7ffffep-126f, 0x1p24f, 0x1p-149f},
                    {0x1p127f, -0x1p127f, 0x1p-10f, 0.0f},           // past the largest float
                    {0x1.fffffep127f, 0x1p127f, 0x1.000002p0f, 0.0f},  // just below and above the rounding to infinity
                    {1.0f, -2.0f, 0.0f, 0.0f},                       // 1/z = 0
                    {0x1p-118f, 0x1p-100f, 1.0f, 0x1p-131f},         // full span's steps below 2^-125
                    {0x1p-110f, 0x1.8p-112f, 1.0f, 0x1.8p-125f},
                    {0x1p-30f, -0x1p-30f, 0x1p100f, 0x1p-60f},       // quotients near 2^-130
                    // At N = 16, uR - uL = 2^-123 + 2^-146 + 2^-149: its float
                    // and then 1/16 of it round twice, to 2^-127 (a search).
                    {-0x1p-149f, 0x1p-149f, 1.0f, 0x1.000004p-127f},
                };
                for (int r = 0; r < lanes.rows; ++r) {
                    const TEdge& e = kEdges[r % std::size(kEdges)];
                    lanes.values[0][r] = e.uz;
                    lanes.values[1][r] = e.vz;
                    lanes.values[2][r] = e.iz;
                    lanes.steps[0][r] = e.duz;
                    lanes.steps[1][r] = -e.duz;
                    lanes.steps[2][r] = 0.0f;
                }
            }
            if (round == 0) {
                // In every lane of the last rows, so that no other lane keeps their texels undecided.
                for (int r = lanes.rows - 4; r < lanes.rows; ++r) {
                    lanes.values[0][r] = belowOneUZ;
                    lanes.values[1][r] = 0.3f;
                    lanes.values[2][r] = belowOneIZ;
                }
            }
            TStartLaneBuffers buffers(lanes);
            Loops().spanStarts(lanes);
            for (int r = 0; r < lanes.rows; ++r) {
                for (int64_t j = 0; j < kStarts; ++j) {
                    const size_t k = static_cast<size_t>(j * lanes.rows + r);
                    const float uz = lanes.running[0][k], vz = lanes.running[1][k], z = lanes.running[2][k];
                    const int32_t texel = lanes.texels[k];
                    if (j == 0 && uz == 0 && round > 0) {
                        EXPECT_GE(texel, 0) << "row " << r << " starts at u/z = 0";
                    }
                    if (texel >= 0) {
                        int32_t tu = -1, tv = -1;
                        ASSERT_TRUE(PerspectiveTexelExactWithoutError(uz, z, tu));
                        ASSERT_TRUE(PerspectiveTexelExactWithoutError(vz, z, tv));
                        EXPECT_EQ(texel, tu * kTextureSize + tv) << "row " << r << ", start " << j;
                    }
                    for (int c = 0; c < 2; ++c) {
                        const float quotient = lanes.quotients[c][k];
                        if (!std::isnan(quotient)) {
                            EXPECT_EQ(BitCast<uint32_t>(quotient),
                                      BitCast<uint32_t>(StoredQuotient<false>(c == 0 ? uz : vz, z)))
                                << "row " << r << ", start " << j << ", coordinate " << c;
                        }
                        if (j + 1 == kStarts) continue;
                        const float spanStep = lanes.spanSteps[c][k];
                        if (std::isnan(spanStep)) {
                            EXPECT_EQ(lanes.undecidedSteps[j], 1) << "an undecided step of span " << j << " not flagged";
                        } else {
                            EXPECT_EQ(BitCast<uint32_t>(spanStep),
                                      BitCast<uint32_t>(StoredDifferenceTimes<false>(
                                          lanes.quotients[c][k + lanes.rows], quotient, lanes.reciprocal)))
                                << "row " << r << ", span " << j << ", coordinate " << c;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(RendererTest, ASpanLengthBelowOneIsRefusedAndChangesNothing) {
    DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
    const std::vector<TColor> before(BackBuffer->Pixels(), BackBuffer->Pixels() + 400 * 289);
    for (int32_t span : {0, -1, INT32_MIN}) {
        EXPECT_THROW(DrawPolygon(kDefaultCorners, 2, rmSubdivided, span, nullptr), std::invalid_argument);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), BackBuffer->Pixels()));
    }
}

}  // namespace
}  // namespace texmap::test
