/*
 * Tests the edge walk that fills the ScanLines table, the step between projected corners and the
 * filling of spans. A test places corners in Vertices, walks one edge with ScanEdge or all four
 * through ScanAllEdges, then reads the rows. A row's State counts its crossings: the first sets
 * both sides, the second becomes left or right, later ones are dropped. Rows keep their crossings
 * until ClearScanLines, so the table must be cleared before an unrelated edge is walked over the
 * same rows.
 */
#include <cstring>

#include "renderer_fixture.h"

namespace texmap::test {
namespace {

class ScanEdgeTest : public RendererTest {
protected:
    // Corners at projected positions, all at depth `z`, with the texture
    // coordinates of repeat 1.
    static void PlaceQuad(const int32_t (&pos)[4][2], int32_t z = 1) {
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int n = 0; n < 4; ++n) PlaceCorner(n, pos[n][0], pos[n][1], z, uv[n][0], uv[n][1]);
    }
    // Clears first, because a row left with two crossings by an earlier walk would ignore both new
    // ones.
    static void ScanAllEdges() {
        ClearScanLines();
        ScanPolygonEdges([](int32_t a, int32_t b) { ScanEdge(a, b); });
    }
    // A closed outline leaves no row with a single crossing: each edge records its upper end's row
    // but not its lower end's, so a corner passed on the way down counts once. A row with two
    // crossings must also have them in order.
    static void ExpectClosedTable() {
        for (int32_t y = 0; y < ViewHeight; ++y) {
            SCOPED_TRACE(y);
            EXPECT_NE(ScanLines[y].State, 1);
            if (ScanLines[y].State == 2) {
                EXPECT_LE(ScanLines[y].XLeft, ScanLines[y].XRight);
            }
        }
    }
};

// Row 0 of the table below shows the stepping: the left edge starts at row -16 and v/z grows from
// 0 to 2/5 over 320 rows, 0.00125 a row, so 16 rows down it is 0.02.
struct RowCase {
    int32_t y;
    TScanLine row;
};

// The default corners with repeat 2: rows stepped from each edge's upper end.
const RowCase kDefaultRows[] = {
    {0, {2, 40, 66, 0, 0.020000001f, 0.2f, 0.013333335f, 0, 0.18000002f}},
    {103, {2, 40, 238, 0, 0.1487499f, 0.2f, 0.099166594f, 0, 0.051250145f}},
    {104, {2, 40, 240, 0, 0.1499999f, 0.2f, 0.1f, 0, 0.05f}},
    {184, {2, 40, 240, 0, 0.2499998f, 0.2f, 0.1f, 0.1f, 0.05f}},
    {185, {2, 40, 238, 0, 0.25124982f, 0.2f, 0.09916667f, 0.1025f, 0.05125f}},
    {288, {2, 40, 66, 0, 0.3799997f, 0.2f, 0.013333415f, 0.35999978f, 0.17999989f}},
};

// Compares floats exactly, so a change in rounding or in the order of the arithmetic fails even
// where the picture would look the same.
void ExpectRow(const TScanLine& actual, const TScanLine& expected) {
    EXPECT_EQ(actual.State, expected.State);
    EXPECT_EQ(actual.XLeft, expected.XLeft);
    EXPECT_EQ(actual.XRight, expected.XRight);
    EXPECT_EQ(actual.LeftUZ, expected.LeftUZ);
    EXPECT_EQ(actual.LeftVZ, expected.LeftVZ);
    EXPECT_EQ(actual.LeftIZ, expected.LeftIZ);
    EXPECT_EQ(actual.RightUZ, expected.RightUZ);
    EXPECT_EQ(actual.RightVZ, expected.RightVZ);
    EXPECT_EQ(actual.RightIZ, expected.RightIZ);
}

TEST_F(ScanEdgeTest, DefaultCornersGiveTheSteppedTable) {
    DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
    for (const RowCase& c : kDefaultRows) {
        SCOPED_TRACE(c.y);
        ExpectRow(ScanLines[c.y], c.row);
    }
    for (int32_t y = 0; y < ViewHeight; ++y) {
        EXPECT_EQ(ScanLines[y].State, 2);
        EXPECT_EQ(ScanLines[y].XLeft, 40);
    }
}

TEST_F(ScanEdgeTest, HorizontalEdgesRecordNothingAndIgnoreTheirDepth) {
    // Depth 0 at the second corner, whose two edges are both horizontal.
    const int32_t pos[4][2] = {{0, 0}, {50, 0}, {100, 0}, {50, 100}};
    PlaceQuad(pos);
    // Must follow PlaceQuad, which gives all four corners the same depth.
    Vertices[1].Z = 0;
    ClearScanLines();
    ScanEdge(0, 1);
    ScanEdge(1, 2);
    for (int32_t y = 0; y < ViewHeight; ++y) ASSERT_EQ(ScanLines[y].State, 0);
    // Only edges 2–3 and 3–0 are walked, and neither touches the corner of depth 0; together they
    // give rows 0 to 99 two crossings.
    ASSERT_NO_THROW(ScanAllEdges());
    for (int32_t y = 0; y < ViewHeight; ++y) EXPECT_EQ(ScanLines[y].State, y < 100 ? 2 : 0) << y;
}

TEST_F(ScanEdgeTest, EitherDirectionOfAnEdgeRecordsTheSame) {
    SetupVertices(kDefaultCorners, 2);
    const int edges[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    static TScanLine forward[kMaxViewHeight];
    for (const auto& e : edges) {
        ClearScanLines();
        ScanEdge(e[0], e[1]);
        // The second walk reuses the same table, so the first result has to be copied out.
        std::memcpy(forward, ScanLines, sizeof forward);
        ClearScanLines();
        ScanEdge(e[1], e[0]);
        for (int32_t y = 0; y < ViewHeight; ++y) {
            ASSERT_EQ(ScanLines[y].State, forward[y].State);
            if (forward[y].State) ExpectRow(ScanLines[y], forward[y]);
        }
    }
}

struct SpanCase {
    const char* what;
    int32_t topRow, bottomRow;
    int32_t firstRecorded, lastRecorded;  // inclusive; first > last: none
};

const SpanCase kSpanCases[] = {
    {"from row 0 to the view's height: every row", 0, 289, 0, 288},
    {"upper end on the row below the view", 289, 400, 1, 0},
    {"lower end on row 0", -50, 0, 1, 0},
    {"the lower end's own row is not recorded", 10, 20, 10, 19},
    {"from far above to far below", -1000000, 1000000, 0, 288},
};

TEST_F(ScanEdgeTest, RecordsTheRowsFromTheUpperEndToBeforeTheLowerEnd) {
    for (const SpanCase& c : kSpanCases) {
        SCOPED_TRACE(c.what);
        PlaceCorner(0, 7, c.topRow, 1);
        PlaceCorner(1, 7, c.bottomRow, 1);
        ClearScanLines();
        ScanEdge(0, 1);
        for (int32_t y = 0; y < ViewHeight; ++y) {
            // With first 1 and last 0 no y meets both conditions, so every row is expected to be
            // empty.
            const bool recorded = y >= c.firstRecorded && y <= c.lastRecorded;
            ASSERT_EQ(ScanLines[y].State, recorded ? 1 : 0) << y;
            if (recorded) {
                EXPECT_EQ(ScanLines[y].XLeft, 7);
                EXPECT_EQ(ScanLines[y].XRight, 7);
            }
        }
    }
}

TEST_F(ScanEdgeTest, ACornerWhereBothEdgesStartGetsTwoCrossingsWhereBothEndNone) {
    // Row 60 is where the upper two edges end and the lower two start. Only the lower two record
    // it, which gives 10 and 90 rather than four crossings.
    const int32_t pos[4][2] = {{50, 10}, {90, 60}, {50, 110}, {10, 60}};
    PlaceQuad(pos);
    ScanAllEdges();
    EXPECT_EQ(ScanLines[10].State, 2);
    EXPECT_EQ(ScanLines[10].XLeft, 50);
    EXPECT_EQ(ScanLines[10].XRight, 50);
    EXPECT_EQ(ScanLines[60].XLeft, 10);
    EXPECT_EQ(ScanLines[60].XRight, 90);
    EXPECT_EQ(ScanLines[110].State, 0);
    ExpectClosedTable();
}

TEST_F(ScanEdgeTest, TruncatesTowardZeroAndSendsColumnTiesRight) {
    // Edges 0–1 and 2–3 cross row 0 at x = -1 and row 1 at x = -0.5.
    const int32_t pos[4][2] = {{-1, 0}, {0, 2}, {0, 2}, {-1, 0}};
    // Both edges have the same columns and the same u/z in each row; only v differs, 0 along 0–1
    // and 1 along 2–3. The v/z of a side therefore tells which edge landed there.
    PlaceQuad(pos);
    ScanAllEdges();
    EXPECT_EQ(ScanLines[0].XLeft, -1);
    EXPECT_EQ(ScanLines[0].XRight, -1);
    // Both become column 0, and 0 > -0.5 sends the second to the left.
    ExpectRow(ScanLines[1], {2, 0, 0, 0.5f, 1, 1, 0.5f, 0, 1});

    // Mirrored: both at x = 0.5, and 0 <= 0.5 sends the second to the right.
    const int32_t mirrored[4][2] = {{1, 0}, {0, 2}, {0, 2}, {1, 0}};
    PlaceQuad(mirrored);
    ScanAllEdges();
    ExpectRow(ScanLines[1], {2, 0, 0, 0.5f, 0, 1, 0.5f, 1, 1});
}

TEST_F(ScanEdgeTest, ARowCrossedMoreThanTwiceKeepsTheFirstTwoInEdgeOrder) {
    // The outline crosses itself, so each row meets four edges. Row 30 is crossed at 30, 100, 70
    // and 0 in edge order, and keeps 30 and 100.
    const int32_t pos[4][2] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    PlaceQuad(pos, 10);
    ScanAllEdges();
    for (int32_t y = 0; y < 100; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(ScanLines[y].State, 2);
        EXPECT_EQ(ScanLines[y].XLeft, y);
        EXPECT_EQ(ScanLines[y].XRight, 100);
    }
    ExpectClosedTable();
}

TEST_F(ScanEdgeTest, AThirdCrossingIsIgnoredWithoutBeingConverted) {
    PlaceCorner(0, 0, 0, 1);
    PlaceCorner(1, 0, 10, 1);
    PlaceCorner(2, 10, 0, 1);
    PlaceCorner(3, 2147483600, 0, 1);  // its x rounds to 2^31, which no column holds
    ClearScanLines();
    ScanEdge(0, 1);
    ScanEdge(2, 1);
    EXPECT_NO_THROW(ScanEdge(3, 1));
    EXPECT_EQ(ScanLines[0].XRight, 10);

    ClearScanLines();
    ScanEdge(0, 1);
    // Here row 0 has only one crossing, so the far corner's x is needed as a column and its
    // conversion fails.
    EXPECT_THROW(ScanEdge(3, 1), EFloatError);
}

struct ExtremeColumnCase {
    int32_t sx;
    int32_t column;  // recorded in the upper end's row; 0 with `fails`
    bool fails;
};

// Floats just below 2^31 are 128 apart, so 2147483584 lies halfway between 2147483520 and 2^31 and
// the tie goes to the even one, 2^31. One less rounds down and still fits.
const ExtremeColumnCase kExtremeColumns[] = {
    {2147483584, 0, true},  // x is the float 2^31
    {2147483583, 2147483520, false},
    {16777217, 16777216, false},  // the nearest float, not the integer
    {-2147483648, -2147483648, false},
};

TEST_F(ScanEdgeTest, TheUpperEndsColumnIsItsNearestFloatTruncated) {
    for (const ExtremeColumnCase& c : kExtremeColumns) {
        SCOPED_TRACE(c.sx);
        // One row high and vertical, so row 5 alone is recorded, with the upper end's x before any
        // stepping.
        PlaceCorner(0, c.sx, 5, 1);
        PlaceCorner(1, c.sx, 6, 1);
        ClearScanLines();
        if (c.fails) {
            try {
                ScanEdge(0, 1);
                ADD_FAILURE() << "no error";
            } catch (const EFloatError& e) {
                EXPECT_EQ(e.Fault(), TFloatFault::InvalidOperation);
                EXPECT_STREQ(e.what(), "Invalid floating point operation");
            }
        } else {
            ScanEdge(0, 1);
            EXPECT_EQ(ScanLines[5].XLeft, c.column);
        }
    }
}

TEST_F(ScanEdgeTest, DepthZeroOnAWalkedEdgeFailsBeforeAnyRowIsRecorded) {
    // A zero at the lower end must fail just as early, although the walk would start from the
    // valid upper end.
    for (int zeroEnd : {0, 1}) {
        SCOPED_TRACE(zeroEnd);
        PlaceCorner(0, 10, 0, 5);
        PlaceCorner(1, 20, 30, 5);
        Vertices[zeroEnd].Z = 0;
        ClearScanLines();
        try {
            ScanEdge(0, 1);
            ADD_FAILURE() << "no error";
        } catch (const EFloatError& e) {
            EXPECT_EQ(e.Fault(), TFloatFault::DivisionByZero);
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
        for (int32_t y = 0; y < ViewHeight; ++y) ASSERT_EQ(ScanLines[y].State, 0);
    }
}

// Values whose rounding a shortcut would change, worked out with exact
// rational arithmetic.
TEST_F(ScanEdgeTest, TheReciprocalIsOfTheExactDepth) {
    // 1/16777217 rounds to 2^-24 - 2^-48; 16777217 rounded to a float first
    // would give 2^-24.
    PlaceCorner(0, 0, 0, 16777217, 1, 0);
    // With u = 1 and equal ends, u/z and 1/z are the same reciprocal all along the edge, and row 0
    // shows it unstepped.
    PlaceCorner(1, 0, 4, 16777217, 1, 0);
    ScanEdge(0, 1);
    EXPECT_EQ(ScanLines[0].LeftIZ, 5.960464e-08f);
    EXPECT_EQ(ScanLines[0].LeftUZ, 5.960464e-08f);
}

TEST_F(ScanEdgeTest, IncrementsAreRoundedFromA64BitIntermediate) {
    // u/z runs from 8/100 to 7/-7 over 14 rows. The difference of the two
    // floats rounded to a float before the product gives 0.0028571337 in row 1.
    PlaceCorner(0, 0, 0, 100, 8, 0);
    // The step is about -1.08 / 14 = -0.07714, which nearly cancels the starting 0.08. Row 1 keeps
    // only the small remainder, where a rounding difference in the step becomes visible.
    PlaceCorner(1, 0, 14, -7, 7, 0);
    ScanEdge(0, 1);
    EXPECT_EQ(ScanLines[1].LeftUZ, 0.0028571412f);
    EXPECT_EQ(ScanLines[1].LeftIZ, -0.0009183688f);
}

}  // namespace
}  // namespace texmap::test
