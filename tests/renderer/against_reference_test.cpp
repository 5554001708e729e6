// The renderer's shortcuts (rows above the view and columns left of the frame
// fast-forwarded, rows below and columns right not walked, the perspective
// quotient in double) against the step-by-step reference.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bit_pattern.h"
#include "exact_products.h"
#include "reference_renderer.h"
#include "renderer_fixture.h"
#include "fill_loops.h"
#include "texel_products.h"

namespace texmap::test {
namespace {

using reference::TOutsideColumns;

// Span lengths of the subdivided filler: every column, short spans, the
// powers of two the page offers (whose whole spans up to 64 long the group
// loop draws in runs of fixed length), long ones (whose rows side by side
// are carried from start to start, and over the columns left of the frame,
// by the walk over binades), and longer than most rows.
constexpr int32_t kSpanLengths[] = {1, 2, 3, 4, 7, 8, 16, 32, 64, 300, 1024, 5000};

std::optional<TFloatFault> FaultOf(auto&& run) {
    try {
        run();
    } catch (const EFloatError& e) {
        return e.Fault();
    }
    return std::nullopt;
}

std::string Describe(std::optional<TFloatFault> fault) { return fault ? EFloatError(*fault).what() : "no error"; }

// Rows of the view, compared field by field where State says they mean something.
void ExpectSameTable(const TScanLine* expected, const TScanLine* actual, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        const TScanLine& e = expected[y];
        const TScanLine& a = actual[y];
        ASSERT_EQ(e.State, a.State) << "row " << y;
        if (e.State == 0) continue;
        ASSERT_TRUE(reference::SameRow(e, a))
            << "row " << y << ": XLeft " << e.XLeft << "/" << a.XLeft << " XRight " << e.XRight << "/" << a.XRight;
    }
}

void ExpectSameFrame(const TRaster& expected, const TRaster& actual) {
    ASSERT_EQ(expected.Width(), actual.Width());
    ASSERT_EQ(expected.Height(), actual.Height());
    for (int32_t y = 0; y < expected.Height(); ++y)
        for (int32_t x = 0; x < expected.Width(); ++x)
            ASSERT_EQ(expected.Pixel(x, y), actual.Pixel(x, y)) << "pixel " << x << ", " << y;
}

class AgainstReferenceTest : public RendererTargetTest {
protected:
    void SetUp() override {
        RendererTargetTest::SetUp();
        frame_.SetWidth(ViewWidth);
        frame_.SetHeight(ViewHeight);
        loops_ = Loops();
    }

    // Runs the body once with rows drawn side by side (where the target's
    // lanes allow) and once row by row.
    void ForBothRowOrders(auto&& body) {
        for (const TFillLoops& loops : {Loops(), RowByRow(Loops())}) {
            SCOPED_TRACE(loops.perspective.groupRows > 1 ? "rows side by side" : "row by row");
            loops_ = loops;
            body();
            if (HasFatalFailure()) return;
        }
    }

    // One whole pass both ways: same error (or none), same table rows of the
    // view, same frame.
    void ExpectSamePass(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode,
                        int32_t spanLength = kDefaultSpanLength) {
        const auto expected = FaultOf([&] {
            reference::DrawPolygon(coords, repeat, mode, table_, frame_, TOutsideColumns::Unchecked, spanLength);
        });
        const auto actual = FaultOf([&] { DrawPolygon(coords, repeat, mode, spanLength, nullptr, loops_); });
        ASSERT_EQ(Describe(expected), Describe(actual));
        ExpectSameTable(table_, ScanLines, ViewHeight);
        ExpectSameFrame(frame_, *BackBuffer);
    }

    // The fillers alone on a table set up by the test.
    void ExpectSameFill(TRenderMode mode, int32_t spanLength = kDefaultSpanLength) {
        std::copy(ScanLines, ScanLines + ViewHeight, table_);
        frame_.FillRect(0, 0, frame_.Width(), frame_.Height(), 0);
        BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
        const auto expected = FaultOf([&] {
            TFloatEnvironmentGuard guard;
            FillInMode(
                mode, [&] { reference::DrawAffine(table_, frame_, TOutsideColumns::Unchecked); },
                [&] { reference::DrawPerspective(table_, frame_, TOutsideColumns::Unchecked); },
                [&] { reference::DrawSubdivided(table_, frame_, spanLength, TOutsideColumns::Unchecked); });
        });
        const auto actual = FaultOf([&] {
            TFloatEnvironmentGuard guard;
            DrawScanLines(mode, ScanLines, *BackBuffer, TextureMap, loops_, spanLength);
        });
        ASSERT_EQ(Describe(expected), Describe(actual));
        ExpectSameFrame(frame_, *BackBuffer);
    }

    TScanLine table_[kMaxViewHeight] = {};
    TRaster frame_;
    TFillLoops loops_{};
};
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(AgainstReferenceTest);

TEST_P(AgainstReferenceTest, WholePassesOnRandomCorners) {
    ForBothRowOrders([&] {
        std::mt19937 random(4);
        auto pick = [&](int32_t low, int32_t high) {
            return std::uniform_int_distribution<int32_t>(low, high)(random);
        };
        for (int i = 0; i < 200; ++i) {
            // Mostly near the view, some reaching a few thousand rows and columns
            // beyond it, a few depths of 0 and of the other sign.
            const int32_t reach = i % 4 == 0 ? 3000 : 300;
            int32_t coords[12];
            for (int n = 0; n < 4; ++n) {
                coords[3 * n] = pick(-reach, reach);
                coords[3 * n + 1] = pick(-reach, reach);
                coords[3 * n + 2] = i % 25 == 0 ? pick(-2, 2) : pick(1, 40);
            }
            const int32_t repeat = pick(1, 8);
            for (TRenderMode mode : {rmAffine, rmPerspective}) {
                SCOPED_TRACE(::testing::Message() << "case " << i << (mode == rmAffine ? " affine" : " perspective"));
                ExpectSamePass(coords, repeat, mode);
                if (HasFatalFailure()) return;
            }
            const int32_t span = kSpanLengths[static_cast<size_t>(i) % std::size(kSpanLengths)];
            SCOPED_TRACE(::testing::Message() << "case " << i << " subdivided every " << span);
            ExpectSamePass(coords, repeat, rmSubdivided, span);
            if (HasFatalFailure()) return;
        }
    });
}

TEST_P(AgainstReferenceTest, EdgesReachingFarAboveAndBelowTheView) {
    const struct {
        const char* what;
        int32_t coords[12];
    } cases[] = {
        {"ten million rows above", {-80, 1000000, 1, 80, 80, 20, 80, -80, 20, -80, -80, 5}},
        {"above and below", {-80, 1000000, 1, 80, 80, 20, 80, -80, 20, -80, -1000000, 1}},
        {"steep and wide", {-20000, 900000, 1, 80, 80, 20, 80, -80, 20, -30000, -80, 1}},
        {"the default picture", {-80, 80, 5, 80, 80, 20, 80, -80, 20, -80, -80, 5}},
    };
    for (const auto& c : cases) {
        for (TRenderMode mode : {rmAffine, rmPerspective}) {
            SCOPED_TRACE(c.what);
            ExpectSamePass(c.coords, 2, mode);
        }
        // One span length: the reference's walk of these edges is the slow part.
        SCOPED_TRACE(::testing::Message() << c.what << ", subdivided every 16");
        ExpectSamePass(c.coords, 2, rmSubdivided, 16);
    }
}

float RandomFloat(std::mt19937& random) {
    switch (random() % 4) {
        case 0: {  // any finite float
            float f;
            do f = BitCast<float>(static_cast<uint32_t>(random()));
            while (!std::isfinite(f));
            return f;
        }
        case 1:
            return 0.0f;
        default:
            return std::ldexp(static_cast<float>(static_cast<int32_t>(random() % 20001) - 10000),
                              -static_cast<int>(random() % 20));
    }
}

TEST_P(AgainstReferenceTest, FillersOnRandomRowsReachingOutsideTheFrame) {
    ForBothRowOrders([&] {
        std::mt19937 random(7);
        for (int i = 0; i < 300; ++i) {
            ClearScanLines();
            // Runs of neighbouring rows as well as rows on their own.
            const int32_t base = static_cast<int32_t>(random() % (ViewHeight - 8));
            for (int k = 0; k < 9; ++k) {
                const int32_t y = k < 6 ? base + k : static_cast<int32_t>(random() % ViewHeight);
                const int32_t left = static_cast<int32_t>(random() % 4000) - 2000;
                const int32_t right = left + static_cast<int32_t>(random() % 3000);
                ScanLines[y] = Row(left, right, RandomFloat(random), RandomFloat(random), RandomFloat(random),
                                   RandomFloat(random), RandomFloat(random), RandomFloat(random));
            }
            for (TRenderMode mode : {rmAffine, rmPerspective}) {
                SCOPED_TRACE(::testing::Message() << "case " << i << (mode == rmAffine ? " affine" : " perspective"));
                ExpectSameFill(mode);
                if (HasFatalFailure()) return;
            }
            const int32_t span = kSpanLengths[static_cast<size_t>(i) % std::size(kSpanLengths)];
            SCOPED_TRACE(::testing::Message() << "case " << i << " subdivided every " << span);
            ExpectSameFill(rmSubdivided, span);
            if (HasFatalFailure()) return;
        }
    });
}

// Rows drawn side by side still fail as rows drawn one after the other:
// every row before the failing one complete, the failing one up to the
// column before the failure, nothing after it. Ten neighbouring rows make
// at least one group, however many rows the target's lanes hold, and rows
// drawn on their own after it; one of them fails.
TEST_P(AgainstReferenceTest, RowsDrawnTogetherFailAsIfDrawnOneAfterTheOther) {
    const TScanLine plain = Row(0, 50, 0, 0.25f, 0.25f, 0.125f, 0.0625f, 0.0625f);
    const float top = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        TScanLine failing;
        TRenderMode mode;
        const char* message;
    } kinds[] = {
        // 1/z runs from -1 to 1 in exact steps of 1/16 and is 0 at column 16.
        {"1/z reaching 0 in the row", Row(0, 32, 1, 0, -1, 1, 0, 1), rmPerspective, "Floating point division by zero"},
        {"a step too large for a float", Row(0, 1, -top, 0, 1, top, 0, 1), rmPerspective, "Floating point overflow"},
        {"u of the left end divided by 0", Row(0, 40, 1, 0, 0, 1, 0, 1), rmAffine, "Floating point division by zero"},
    };
    for (const auto& kind : kinds) {
        for (int failing = 0; failing < 10; ++failing) {
            SCOPED_TRACE(::testing::Message() << kind.what << ", row " << failing << " of 10");
            ClearScanLines();
            for (int k = 0; k < 10; ++k) ScanLines[10 + k] = k == failing ? kind.failing : plain;
            ExpectSameFill(kind.mode);
            const auto fault = FaultOf([&] {
                TFloatEnvironmentGuard guard;
                Fill(kind.mode);
            });
            EXPECT_EQ(Describe(fault), kind.message);
        }
    }
}

// A column outside the frame raises nothing, whatever the row's values do
// there; inside the frame every error stays. A value that has grown past the
// float range by the time it reaches column 0 is an overflow there.
TEST_P(AgainstReferenceTest, ColumnsOutsideTheFrameRaiseNothing) {
    // 1000 ulps below the largest float, stepped 0.6 ulp a column: every
    // addition rounds up a whole ulp, so u passes the largest float after
    // 1001 columns though the row ends there.
    const float nearTop = std::numeric_limits<float>::max() - 1000 * 0x1p104f;
    const float top = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        TScanLine row;
        TRenderMode mode;
        const char* message;  // nullptr: no error
    } cases[] = {
        {"texel product out of range left of the frame only", Row(-100, 10, 1.0e8f, 0, 1, 0, 0, 1), rmAffine, nullptr},
        {"the same in perspective", Row(-100, 10, 1.0e8f, 0, 1, 0, 0, 1), rmPerspective, nullptr},
        {"texel product out of range right of the frame only", Row(300, 3000, 0, 0, 1, 1.0e8f, 0, 1), rmAffine,
         nullptr},
        {"running 1/z exactly 0 left of the frame", Row(-3, 1, 1, 0, -1, 1, 0, 1), rmPerspective, nullptr},
        {"running 1/z exactly 0 right of the frame", Row(398, 402, 1, 0, -1, 1, 0, 1), rmPerspective, nullptr},
        {"running 1/z exactly 0 in the frame", Row(-1, 3, 1, 0, -1, 1, 0, 1), rmPerspective,
         "Floating point division by zero"},
        {"u overflows before column 0", Row(-1666, 0, nearTop, 0, 1, top, 0, 1), rmAffine, "Floating point overflow"},
        {"u/z overflows before column 0", Row(-1666, 0, nearTop, 0, 1, top, 0, 1), rmPerspective,
         "Floating point overflow"},
        {"u overflows right of the frame", Row(400, 2066, nearTop, 0, 1, top, 0, 1), rmAffine, nullptr},
        {"a row left of the frame whose u overflows", Row(-1666, -1, nearTop, 0, 1, top, 0, 1), rmAffine, nullptr},
        {"a set-up that fails outside the frame still fails", Row(-9, -2, 1, 0, 0, 1, 0, 1), rmAffine,
         "Floating point division by zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearScanLines();
        ScanLines[5] = c.row;
        ExpectSameFill(c.mode);
        const auto fault = FaultOf([&] {
            TFloatEnvironmentGuard guard;
            Fill(c.mode);
        });
        EXPECT_EQ(Describe(fault), c.message ? c.message : "no error");
    }
}

// Whether a double estimate and the 64-bit formula truncate alike is decided
// near whole numbers: quotients placed on, and a few floats either side of,
// K / 127 for many K and depths, both ways and including the range's ends.
// The fillers decide a pair of columns of one row, or one column of rows
// side by side, at once; a frame of two columns and as many rows as a group
// can hold, all with the same values, puts every case through both, on
// every target.
class PerspectiveTexelOnEachTarget : public hwy::TestWithParamTarget {};
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(PerspectiveTexelOnEachTarget);

TEST_P(PerspectiveTexelOnEachTarget, FastAndExactProductsAgreeNextToWholeNumbers) {
    constexpr int32_t kRows = kMaxGroupRows;
    SetupView(2, kRows);
    CaptureLabelledTexture();
    std::mt19937_64 random(11);
    int nearWhole = 0;
    int total = 0;
    for (int i = 0; i < 20000; ++i) {
        float iz;
        do iz = std::ldexp(static_cast<float>(random() % (1u << 24)) + 1.0f, static_cast<int>(random() % 200) - 170);
        while (!std::isfinite(iz) || iz == 0);
        if (random() & 1) iz = -iz;
        int64_t k = static_cast<int64_t>(random() % 4294967296u) - 2147483648;
        if (i % 4 == 0) k = static_cast<int64_t>(random() % 2000) - 1000;
        if (i % 97 == 0) k = (random() & 1) ? 2147483647 : -2147483648;
        const float centre = static_cast<float>(static_cast<Extended>(k) * iz / Extended(127));
        if (!std::isfinite(centre)) continue;
        float tz = centre;
        for (int step = 0; step < 3; ++step) tz = std::nextafter(tz, -std::numeric_limits<float>::infinity());
        for (int step = 0; step < 7; ++step, tz = std::nextafter(tz, std::numeric_limits<float>::infinity())) {
            ++total;
            const double estimate = double{tz} * EstimateScale(iz);
            if (NeedsExactProduct(estimate)) ++nearWhole;
            // The bound the shortcut rests on: within |p| 2^-51 of the 64-bit product.
            const Extended formula = static_cast<Extended>(tz) / iz * Extended(127);
            const Extended error = Extended(estimate) - formula;
            const Extended bound = Extended(std::fabs(estimate) * 0x1p-51);  // exact: times a power of two
            ASSERT_TRUE((error < 0 ? -error : error) <= bound) << std::hexfloat << tz << " / " << iz;
            int32_t exact = 0, fast = 0;
            const auto exactFault = FaultOf([&] { exact = PerspectiveTexelExact(tz, iz); });
            const auto fastFault = FaultOf([&] { fast = PerspectiveTexel(tz, iz, EstimateScale(iz)); });
            ASSERT_EQ(Describe(exactFault), Describe(fastFault)) << std::hexfloat << tz << " / " << iz;
            ASSERT_EQ(exact, fast) << std::hexfloat << tz << " / " << iz;

            for (const TFillLoops& loops : {ProcessorFillLoops(), RowByRow(ProcessorFillLoops())}) {
                const bool grouped = loops.perspective.groupRows > 1;
                BackBuffer->FillRect(0, 0, 2, kRows, 0);
                for (int32_t y = 0; y < kRows; ++y) ScanLines[y] = Row(0, 1, tz, tz, iz, tz, tz, iz);
                const auto fillFault =
                    FaultOf([&] { DrawPerspective(ScanLines, *BackBuffer, TextureMap, loops); });
                ASSERT_EQ(Describe(exactFault), Describe(fillFault)) << std::hexfloat << tz << " / " << iz;
                // A failure at the first pixel leaves the whole frame black.
                const TColor expected = exactFault ? 0 : TexelColor(exact, exact);
                for (int32_t y = 0; y < kRows; ++y)
                    for (int32_t x = 0; x < 2; ++x)
                        ASSERT_EQ(BackBuffer->Pixel(x, y), expected) << std::hexfloat << tz << " / " << iz << " at "
                                                                     << x << ", " << y << (grouped ? " grouped" : "");
            }
        }
    }
    ReleaseView();
    // Both paths are exercised: the fall-back and the double shortcut.
    EXPECT_GT(nearWhole, total / 200);
    EXPECT_LT(nearWhole, total);
}

TEST(PerspectiveTexel, WholeQuotientsAndTheRangeGoTheExactWay) {
    for (double p : {1.0, -1.0, 127.0, 2147483646.0, -2147483648.0, 2147483647.0, 1e300,
                     std::numeric_limits<double>::quiet_NaN(), 5.0 * (1 + 0x1p-51), 5.0 * (1 - 0x1p-51)})
        EXPECT_TRUE(NeedsExactProduct(p)) << p;
    for (double p : {0.0, 0.5, -0.5, 126.99, 1000.25, 2147483645.5, -2147483646.5})
        EXPECT_FALSE(NeedsExactProduct(p)) << p;
}

}  // namespace
}  // namespace texmap::test
