/*
 * Fills rows and checks which texel of a labelled texture each pixel shows. Most tests put a
 * hand-made row into ScanLines, fill it and read BackBuffer back through TexelAt; a few let
 * DrawPolygon build the table. In affine mode u and v are divided out at the row's ends and
 * stepped between them, while perspective mode steps u/z, v/z and 1/z and divides at each column.
 * A texel index is 127 times the coordinate, truncated and wrapped to 0..127, so tiny rounding
 * differences become visible.
 */
#include <vector>

#include "renderer_fixture.h"

namespace texmap::test {
namespace {

class FillerTest : public RendererTargetTest {
protected:
    static constexpr int32_t kY = 5;  // the row the single-row cases draw into

    static void FillOneRow(const TScanLine& row, TRenderMode mode) {
        // Both the frame and the table are cleared, since one test fills many rows in turn: a
        // black pixel then means that this fill did not write it.
        BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
        ClearScanLines();
        ScanLines[kY] = row;
        Fill(mode);
    }
    static void FillAffine() { Fill(rmAffine); }
    static void FillPerspective() { Fill(rmPerspective); }
    // Both ends are included. Only the u index is returned, and a column that was not drawn gives
    // -1.
    static std::vector<int> TexelColumns(int32_t from, int32_t to) {
        std::vector<int> columns;
        for (int32_t x = from; x <= to; ++x) columns.push_back(TexelAt(x, kY).first);
        return columns;
    }
    // The frame stays as the failed fill left it, so a test can look at the pixels afterwards.
    static TFloatFault FaultOf(const TScanLine& row, TRenderMode mode) {
        try {
            FillOneRow(row, mode);
        } catch (const EFloatError& e) {
            return e.Fault();
        }
        ADD_FAILURE() << "no error";
        // Only satisfies the return type; the test has already failed by now.
        return TFloatFault::Overflow;
    }
};
// Repeats the suite for each vector target that the processor supports.
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(FillerTest);

// The left end has z = 4, u = 0, v = 1; the right end z = 16, u = 2, v = 1.
const TScanLine kExampleRow = Row(40, 240, 0, 0.25f, 0.25f, 0.125f, 0.0625f, 0.0625f);

TEST_P(FillerTest, AffineRowStepsTheEndsLinearly) {
    FillOneRow(kExampleRow, rmAffine);
    // u grows by 2 / 200 = 0.01 a column. Column 43 gives 127 × 0.03 = 3.81, texel 3, and column
    // 44 gives 5.08, so 4 is skipped.
    EXPECT_EQ(TexelColumns(40, 51), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13}));
    // The running u reaches 0.99999934 at 140, so index 127 never occurs.
    EXPECT_EQ(TexelColumns(140, 141), (std::vector<int>{126, 0}));
    // The running u ends just short of 2, so the product is just short of 254: 253 wraps to 125,
    // where an exact 2 would give 126.
    EXPECT_EQ(TexelColumns(236, 240), (std::vector<int>{120, 122, 123, 124, 125}));
    for (int32_t x = 40; x <= 240; ++x) {
        EXPECT_NE(TexelAt(x, kY).first, 127) << x;
        EXPECT_EQ(TexelAt(x, kY).second, 127) << x;
    }
    EXPECT_EQ(TexelAt(39, kY).first, -1);
    EXPECT_EQ(TexelAt(241, kY).first, -1);
}

TEST_P(FillerTest, PerspectiveRowDividesAtEveryPixel) {
    FillOneRow(kExampleRow, rmPerspective);
    EXPECT_EQ(TexelColumns(40, 51), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3}));
    // Halfway along, u/z is 0.0625 and 1/z is 0.15625, so u is 0.4 and the product 50.8. The
    // affine row is already at 126 here.
    EXPECT_EQ(TexelColumns(140, 140), (std::vector<int>{50}));
    EXPECT_EQ(TexelColumns(200, 201), (std::vector<int>{127, 1}));
    EXPECT_EQ(TexelColumns(236, 240), (std::vector<int>{106, 111, 116, 120, 126}));
    // v/z and 1/z start equal and take equal steps, so their quotient is exactly 1 at each column.
    for (int32_t x = 40; x <= 240; ++x) EXPECT_EQ(TexelAt(x, kY).second, 127) << x;
}

struct TexelCase {
    int32_t x;
    int tu, tv;
};

TEST_P(FillerTest, DefaultPictureRow104InBothModes) {
    const TexelCase affine[] = {{40, 0, 95}, {41, 1, 94}, {42, 2, 94}, {43, 3, 93}, {44, 5, 93},
                                {45, 6, 92}, {238, 123, 0}, {239, 124, 0}, {240, 125, 0}};
    const TexelCase perspective[] = {{40, 0, 95}, {41, 0, 95}, {42, 0, 95}, {43, 0, 94}, {44, 1, 94},
                                     {45, 1, 94}, {238, 116, 3}, {239, 120, 1}, {240, 126, 0}};
    DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr, Loops());
    for (const TexelCase& c : affine) EXPECT_EQ(TexelAt(c.x, 104), std::make_pair(c.tu, c.tv)) << c.x;
    // Copied because the next pass draws over the same frame.
    std::vector<TColor> affineRow(BackBuffer->Row(104), BackBuffer->Row(104) + 400);

    DrawPolygon(kDefaultCorners, 2, rmPerspective, nullptr, Loops());
    for (const TexelCase& c : perspective) EXPECT_EQ(TexelAt(c.x, 104), std::make_pair(c.tu, c.tv)) << c.x;
    // The two modes agree at the left end, column 40, and have to differ at each column after it.
    for (int32_t x = 40; x <= 240; ++x) EXPECT_EQ(BackBuffer->Pixel(x, 104) == affineRow[x], x == 40) << x;
}

TEST_P(FillerTest, RowsWithoutTwoDistinctColumnsDrawNothing) {
    // The first row has two distinct columns but State 0, which alone must keep it from being
    // drawn. The next two have a single column, and the last has its ends swapped.
    const TScanLine rows[] = {
        {0, 10, 20, 0, 0, 1, 1, 1, 1},
        {1, 10, 10, 0, 0, 1, 0, 0, 1},
        Row(10, 10, 0, 0, 1, 1, 1, 1),
        // Never left by the edge walk: the set-up runs, the row draws nothing.
        Row(20, 10, 0, 0, 1, 1, 1, 1),
    };
    for (const TScanLine& row : rows)
        for (TRenderMode mode : {rmAffine, rmPerspective}) {
            FillOneRow(row, mode);
            for (int32_t x = 0; x < 400; ++x) ASSERT_EQ(BackBuffer->Pixel(x, kY), 0u) << x;
        }
}

TEST_P(FillerTest, ARowWiderThanTheFrameIsSteppedFromItsLeftEnd) {
    // u runs 0 to 6 from column -100 to 500; column 0 shows u after 100
    // additions, just short of 1, so texel 126 where 127 × 1 would give 127.
    const TScanLine row = Row(-100, 500, 0, 0.5f, 1, 6, 0.5f, 1);
    // 1/z is 1 at both ends, so both modes step the same u and share the expected texels.
    for (TRenderMode mode : {rmAffine, rmPerspective}) {
        FillOneRow(row, mode);
        EXPECT_EQ(TexelAt(0, kY), std::make_pair(126, 63));
        EXPECT_EQ(TexelAt(1, kY), std::make_pair(0, 63));
        // After 499 steps u is about 4.99; 127 × 4.99 = 633.73, and 633 less five periods of 128
        // is 121.
        EXPECT_EQ(TexelAt(399, kY), std::make_pair(121, 63));
    }
}

TEST_P(FillerTest, ExactCoordinatesRunThroughWholePeriods) {
    // Repeat 8 needs columns 0 to 1024, more than the usual view has.
    SetupView(1100, 10);
    CaptureLabelledTexture();
    struct {
        float repeat;
        int lastIndex;
        int wraps;
    } const cases[] = {{1, 127, 0}, {8, 120, 7}};
    for (const auto& c : cases)
        for (TRenderMode mode : {rmAffine, rmPerspective}) {
            // Steps of 1/128 are exact, so u at column k is k / 128 × repeat.
            const int32_t n = static_cast<int32_t>(128 * c.repeat);
            // For repeat 8, u goes from 0 to 8 in 1024 columns. The last product is 127 × 8 =
            // 1016, which is 7 whole periods of 128 and 120 over.
            FillOneRow(Row(0, n, 0, 0, 1, c.repeat, 0, 1), mode);
            int wraps = 0;
            // One column adds 127/128 to the product, so the index rises by at most 1 and falls
            // only where it wraps.
            for (int32_t x = 1; x <= n; ++x) wraps += TexelAt(x, kY).first < TexelAt(x - 1, kY).first;
            EXPECT_EQ(TexelAt(n, kY).first, c.lastIndex);
            EXPECT_EQ(wraps, c.wraps);
        }
}

TEST_P(FillerTest, EqualDepthAtBothEndsLeavesOnlyTheRoundingDifferent) {
    const int32_t corners[12] = {-80, 80, 10, 80, 80, 10, 80, -80, 10, -80, -80, 10};
    DrawPolygon(corners, 1, rmAffine, nullptr, Loops());
    const std::vector<TColor> affine(BackBuffer->Pixels(), BackBuffer->Pixels() + 400 * 289);
    DrawPolygon(corners, 1, rmPerspective, nullptr, Loops());
    for (int32_t y = 0; y < 289; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            // Both ends of a row are drawn, giving 161 columns, while the bottom edge is left out,
            // giving 160 rows.
            const bool filled = y >= 64 && y <= 223 && x >= 120 && x <= 280;
            const TColor p = BackBuffer->Pixel(x, y);
            ASSERT_EQ(p != 0, filled) << x << "," << y;
            // At the right end u should be 1. The affine sum reaches it and gives 127, but the
            // perspective quotient falls just short and truncates to 126. The low byte of a
            // labelled pixel is its u index.
            if (x == 280 && filled) {
                ASSERT_EQ(affine[y * 400 + x] & 0xff, 127u) << y;
                ASSERT_EQ(p & 0xff, 126u) << y;
            } else {
                ASSERT_EQ(p, affine[y * 400 + x]) << x << "," << y;
            }
        }
}

TEST_P(FillerTest, DepthCrossingZeroInsideARow) {
    const TScanLine row = Row(0, 2, 1, 0, -1, 1, 0, 1);
    FillOneRow(row, rmAffine);
    // u runs -1, 0, 1. The product -127 keeps its low seven bits, which are 1, so negative
    // coordinates wrap as well.
    EXPECT_EQ(TexelColumns(0, 2), (std::vector<int>{1, 0, 127}));
    EXPECT_EQ(TexelAt(1, kY).second, 0);

    // The running 1/z is exactly 0 at column 1: column 0 stays drawn.
    EXPECT_EQ(FaultOf(row, rmPerspective), TFloatFault::DivisionByZero);
    EXPECT_EQ(TexelColumns(0, 2), (std::vector<int>{1, -1, -1}));
}

struct FaultCase {
    const char* what;
    TScanLine row;
    TRenderMode mode;
    TFloatFault fault;
};

// In the first two rows u and v would fail differently, 1 / 0 against 0 / 0, and the fault
// expected is that of u. For the index limit, 16909322 × 127 = 2147483894 is past 2147483647;
// floats of this size are 2 apart.
const FaultCase kFaultCases[] = {
    {"left 1/z of 0 under a non-zero u/z", Row(0, 9, 1, 0, 0, 1, 0, 1), rmAffine, TFloatFault::DivisionByZero},
    {"left 1/z of 0 under u/z of 0", Row(0, 9, 0, 1, 0, 1, 0, 1), rmAffine, TFloatFault::InvalidOperation},
    {"u of 2^25 overflows the texel product", Row(0, 9, 33554432, 0, 1, 33554432, 0, 1), rmAffine,
     TFloatFault::InvalidOperation},
    {"the same in perspective", Row(0, 9, 33554432, 0, 1, 33554432, 0, 1), rmPerspective,
     TFloatFault::InvalidOperation},
    {"first float past the last index", Row(0, 1, 16909322, 0, 1, 16909322, 0, 1), rmAffine,
     TFloatFault::InvalidOperation},
    {"and below", Row(0, 1, -16909322, 0, 1, -16909322, 0, 1), rmAffine, TFloatFault::InvalidOperation},
    {"an end value beyond the float range", Row(0, 9, 1e30f, 0, 1e-30f, 1, 0, 1), rmAffine, TFloatFault::Overflow},
    {"perspective: 0 / 0 at the first column", Row(0, 9, 0, 0, 0, 1, 0, 1), rmPerspective,
     TFloatFault::InvalidOperation},
};

TEST_P(FillerTest, FailuresEndTheFillAtTheFailingRowAndColumn) {
    for (const FaultCase& c : kFaultCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FaultOf(c.row, c.mode), c.fault);
        // Nothing of the failing column or of a failed row set-up is written.
        EXPECT_EQ(BackBuffer->Pixel(0, kY), 0u);
    }
}

// Row 4 fails in its set-up, 1 divided by a left 1/z of 0, so not even its first column is
// written. Row 3 comes before it and keeps its pixels.
TEST_P(FillerTest, EarlierRowsStayDrawnWhenALaterRowFails) {
    ScanLines[3] = Row(0, 9, 0, 0, 1, 1, 0, 1);
    ScanLines[4] = Row(0, 9, 1, 0, 0, 1, 0, 1);
    EXPECT_THROW(FillAffine(), EFloatError);
    EXPECT_NE(BackBuffer->Pixel(0, 3), 0u);
    EXPECT_EQ(BackBuffer->Pixel(0, 4), 0u);
}

// 16909320 × 127 = 2147483640, only 7 below the largest 32-bit integer. Its low seven bits are
// 120, and those of the negated product are 8.
TEST_P(FillerTest, LargestTexelProductsStillIndex) {
    const struct {
        float u;
        int index;
    } cases[] = {{16909320, 120}, {-16909320, 8}};
    for (const auto& c : cases)
        for (TRenderMode mode : {rmAffine, rmPerspective}) {
            FillOneRow(Row(0, 1, c.u, 0, 1, c.u, 0, 1), mode);
            EXPECT_EQ(TexelAt(0, kY).first, c.index);
        }
}

TEST_P(FillerTest, AFrameWithoutRowsReadsNoRow) {
    SetupView(400, 0);
    ScanLines[0] = Row(0, 9, 1, 0, 0, 1, 0, 1);  // would fail if it were read
    EXPECT_NO_THROW(FillAffine());
    EXPECT_NO_THROW(FillPerspective());
}

// Rows found to tell the exact roundings from plausible shortcuts; the
// texels were worked out with exact rational arithmetic.
struct RoundingCase {
    const char* what;
    TScanLine row;
    TRenderMode mode;
    int32_t x;
    int tu, tv;
};

const RoundingCase kRoundingCases[] = {
    // Δu from (uR - uL) rounded to a float first gives (70, 77).
    {"affine step from a 64-bit difference", Row(0, 92, 0.058652606f, 0.21213457f, 0.04057177f, 0.4877418f,
                                                 0.34027547f, 0.027692946f),
     rmAffine, 58, 69, 77},
    // A step taken as a product with 1/n, or from a float difference, gives (127, 50).
    {"perspective step divides by n", Row(0, 66, 0.101363264f, 0.070997804f, 0.26122406f, 0.17622805f,
                                          0.4912358f, 0.11628074f),
     rmPerspective, 48, 126, 50},
    // The quotient rounded to a float before the product gives (94, 21).
    {"perspective quotient keeps 64 bits", Row(0, 51, 0.1380691f, 0.22906786f, 0.21208373f, 0.15591724f,
                                               0.24681543f, 0.2065904f),
     rmPerspective, 44, 93, 21},
};

// The shortcuts named beside the cases push the u product over a whole number, so truncation shows
// the next index, such as 70 for 69, while v stays the same. The whole row is filled because the
// rounding of each step builds up on the way to column x.
TEST_P(FillerTest, RoundsExactlyAsTheTwoFormulasDefine) {
    for (const RoundingCase& c : kRoundingCases) {
        SCOPED_TRACE(c.what);
        FillOneRow(c.row, c.mode);
        EXPECT_EQ(TexelAt(c.x, kY), std::make_pair(c.tu, c.tv));
    }
}

}  // namespace
}  // namespace texmap::test
