// Passes with hostile corners: extreme coordinates, depths 0, ±1 and the
// 32-bit ends, corners that meet, edges on the view's first and last rows,
// edges and rows spanning the whole 32-bit range, and 1/z passing through 0
// inside and outside the frame. Each must end exactly as the rules give it,
// keep the caller's floating-point state, leave the walk's table consistent,
// match the step-by-step reference where that is short enough to run, and
// leave the next pass unaffected.
#include <array>
#include <cfenv>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "float_error.h"
#include "float_state.h"
#include "reference_comparison.h"
#include "renderer_fixture.h"

namespace texmap::test {
namespace {

constexpr TFloatFault kInvalid = TFloatFault::InvalidOperation;
constexpr TFloatFault kByZero = TFloatFault::DivisionByZero;

// Expected outcomes for repeat 1 and 8, each in both modes.
struct TExpected {
    TPassOutcome Affine1, Perspective1, Affine8, Perspective8;
    TPassOutcome For(int32_t repeat, TRenderMode mode) const {
        if (repeat == 1) return mode == rmAffine ? Affine1 : Perspective1;
        return mode == rmAffine ? Affine8 : Perspective8;
    }
};
constexpr TExpected All(TPassOutcome o) { return {o, o, o, o}; }
// Affine and perspective differ, whatever the repeat.
constexpr TExpected ByMode(TPassOutcome affine, TPassOutcome perspective) { return {affine, perspective, affine, perspective}; }

// The frame a long pass must leave: non-black exactly inside these bounds.
struct TDrawn {
    int32_t FirstColumn, LastColumn, FirstRow, LastRow;
};

std::vector<TColor> Frame() {
    return {BackBuffer->Pixels(), BackBuffer->Pixels() + BackBuffer->Width() * BackBuffer->Height()};
}

class AdversarialTest : public RendererTargetTest {
protected:
    void SetUp() override {
        RendererTargetTest::SetUp();
        DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
        defaultPicture_ = Frame();
    }

    // A whole pass; its outcome.
    static TPassOutcome Pass(const int32_t (&coords)[12], int32_t repeat, TRenderMode mode) {
        int told = 0;
        try {
            DrawPolygon(coords, repeat, mode, [&](TRenderMode m) {
                EXPECT_EQ(m, mode);
                ++told;
            });
        } catch (const EFloatError& e) {
            EXPECT_LE(told, 1);
            return {told == 1 ? TPassEnd::FillFails : TPassEnd::WalkFails, e.Fault()};
        }
        EXPECT_EQ(told, 1);
        return kDraws;
    }

    // The walk and fill of a pass from corners already placed in Vertices,
    // for projected positions that no corner coordinates reach.
    static TPassOutcome PlacedPass(TRenderMode mode) {
        bool walked = false;
        try {
            TFloatEnvironmentGuard floatEnvironment;
            BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
            ClearScanLines();
            ScanPolygonEdges([](int32_t a, int32_t b) { ScanEdge(a, b); });
            walked = true;
            Fill(mode);
        } catch (const EFloatError& e) {
            return {walked ? TPassEnd::FillFails : TPassEnd::WalkFails, e.Fault()};
        }
        return kDraws;
    }

    // What must hold after any pass, given its outcome.
    void CheckAfter(const TPassOutcome& outcome, TRenderMode mode, const std::optional<TDrawn>& drawn) {
        if (outcome.End == TPassEnd::WalkFails) {
            for (TColor c : Frame()) ASSERT_EQ(c, 0u) << "a pass that failed in the walk drew something";
        } else {
            for (int32_t y = 0; y < ViewHeight; ++y) {
                EXPECT_NE(ScanLines[y].State, 1) << "row " << y;
                if (ScanLines[y].State == 2) {
                    EXPECT_LE(ScanLines[y].XLeft, ScanLines[y].XRight) << "row " << y;
                }
            }
        }
        if (drawn) {
            for (int32_t y = 0; y < BackBuffer->Height(); ++y)
                for (int32_t x = 0; x < BackBuffer->Width(); ++x) {
                    const bool inside =
                        x >= drawn->FirstColumn && x <= drawn->LastColumn && y >= drawn->FirstRow && y <= drawn->LastRow;
                    ASSERT_EQ(BackBuffer->Pixel(x, y) != 0, inside) << "pixel " << x << ", " << y;
                }
        }
        // Outcome, table and frame as the step-by-step reference gives them,
        // from the corners the pass left in Vertices, where all walks are short.
        if (const std::optional<std::string> difference = DifferenceFromReference(outcome, mode))
            ADD_FAILURE() << *difference;
        // The subdivided filler on the same table, against its reference.
        if (outcome.End != TPassEnd::WalkFails) CheckSubdividedAgainstReference();
    }

    // The subdivided filler over the table the pass left, for a few span
    // lengths, against the reference's: the same ending and frame.
    static void CheckSubdividedAgainstReference() {
        for (int32_t span : {1, 16, 5000}) {
            SCOPED_TRACE(::testing::Message() << "subdivided every " << span);
            BackBuffer->FillRect(0, 0, BackBuffer->Width(), BackBuffer->Height(), 0);
            TPassOutcome outcome = kDraws;
            try {
                TFloatEnvironmentGuard floatEnvironment;
                DrawScanLines(rmSubdivided, ScanLines, *BackBuffer, TextureMap, Loops(), span);
            } catch (const EFloatError& e) {
                outcome = FillFails(e.Fault());
            }
            if (const std::optional<std::string> difference = DifferenceFromReference(outcome, rmSubdivided, span))
                ADD_FAILURE() << *difference;
        }
    }

    void ExpectTheDefaultPictureNext() {
        DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
        EXPECT_TRUE(Frame() == defaultPicture_) << "the next pass is not the default picture";
    }

    std::vector<TColor> defaultPicture_;
};
HWY_TARGET_INSTANTIATE_TEST_SUITE_P(AdversarialTest);

constexpr int32_t kMin = INT_MIN;
constexpr int32_t kMax = INT_MAX;

struct TPassCase {
    const char* what;
    int32_t coords[12];
    TExpected expected;
    std::optional<TDrawn> drawn;  // for passes too long for the reference
};

// With Z = 1 a corner projects to (10 X + 200, −10 Y + 144), wrapped to 32
// bits; with Z = 10 to (X + 200, 144 − Y). Y = 1503238568 wraps to row
// −2^31; Y = −214748350 gives row 2147483644; X = 214748332 column
// 2147483520, the last whose float converts; X = 1073741804 wraps to column −2^31.
const TPassCase kPassCases[] = {
    {"depth 0 at corner 1", {-80, 80, 0, 80, 80, 20, 80, -80, 20, -80, -80, 5}, All(WalkFails(kByZero)), {}},
    {"depth 1 at corner 1", {-80, 80, 1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, All(kDraws), {}},
    // 1/z runs from −1 to 1/20 along two edges; with repeat 8 the affine
    // ends and the perspective quotients grow past the texel range.
    {"depth -1 at corner 1",
     {-80, 80, -1, 80, 80, 20, 80, -80, 20, -80, -80, 5},
     {kDraws, kDraws, FillFails(kInvalid), FillFails(kInvalid)},
     {}},
    {"depth -2^31 at corner 1", {-80, 80, kMin, 80, 80, 20, 80, -80, 20, -80, -80, 5}, All(kDraws), {}},
    {"depth 2^31-1 at corner 1", {-80, 80, kMax, 80, 80, 20, 80, -80, 20, -80, -80, 5}, All(kDraws), {}},
    {"depth 0 everywhere", {-80, 80, 0, 80, 80, 0, 80, -80, 0, -80, -80, 0}, All(WalkFails(kByZero)), {}},
    {"depth 1 everywhere", {-80, 80, 1, 80, 80, 1, 80, -80, 1, -80, -80, 1}, All(kDraws), {}},
    {"depth -1 everywhere", {-80, 80, -1, 80, 80, -1, 80, -80, -1, -80, -80, -1}, All(kDraws), {}},
    {"depth -2^31 everywhere: one point", {-80, 80, kMin, 80, 80, kMin, 80, -80, kMin, -80, -80, kMin}, All(kDraws),
     TDrawn{0, -1, 0, -1}},
    {"depth 2^31-1 everywhere: one point", {-80, 80, kMax, 80, 80, kMax, 80, -80, kMax, -80, -80, kMax}, All(kDraws),
     TDrawn{0, -1, 0, -1}},
    {"four corners on one point", {0, 0, 1, 0, 0, 5, 0, 0, -3, 0, 0, kMax}, All(kDraws), TDrawn{0, -1, 0, -1}},
    {"four corners on one point, one of depth 0", {0, 0, 1, 0, 0, 0, 0, 0, -3, 0, 0, 5}, All(kDraws),
     TDrawn{0, -1, 0, -1}},
    {"corners 1, 2 and 3, 4 meet: a line", {-80, 80, 5, -160, 160, 10, 80, -80, 20, 40, -40, 10}, All(kDraws),
     TDrawn{0, -1, 0, -1}},
    {"depth 0 on a corner between two horizontal edges", {-50, 100, 10, 0, 10, 0, 50, 100, 10, 0, -100, 10},
     All(kDraws), {}},
    {"edges along row 0 and the last row", {-100, 144, 10, 100, 144, 10, 100, -144, 10, -100, -144, 10}, All(kDraws),
     {}},
    {"edge along the last row", {-100, 44, 10, 100, 44, 10, 100, -144, 10, -100, -144, 10}, All(kDraws), {}},
    {"edges along the rows just outside the view", {-100, 145, 10, 100, 145, 10, 100, -145, 10, -100, -145, 10},
     All(kDraws), {}},
    {"rows from -2^31 to 2^31-4", {0, 1503238568, 1, 10, 1503238568, 1, 10, -214748350, 1, 0, -214748350, 1},
     All(kDraws), TDrawn{200, 300, 0, 288}},
    {"columns from -2^31 to 2^31-128", {1073741804, 10, 1, 214748332, 10, 1, 214748332, -10, 1, 1073741804, -10, 1},
     All(kDraws), TDrawn{0, 399, 44, 243}},
    {"a crossing column beyond 32 bits", {214748344, 0, 1, 80, 80, 20, 80, -80, 20, -80, -80, 5},
     All(WalkFails(kInvalid)), {}},
    // 1/z reaches exactly 0 in a column of the frame: the perspective
    // filler divides by it; in the second case a row's left end is at 1/z 0
    // as well, which the affine set-up divides by.
    {"1/z through 0 inside the frame", {-163, -93, -5, 101, 96, -5, 49, 33, 5, 144, 178, 5},
     ByMode(kDraws, FillFails(kByZero)), {}},
    {"1/z through 0 inside the frame, at a row's end", {138, -200, 7, 62, -36, 8, 34, -23, 4, -34, -27, -2},
     All(FillFails(kByZero)), {}},
    // The perspective filler meets 1/z = 0 only left of the frame, where
    // columns raise nothing; the affine set-up still divides by a row end's 1/z of 0.
    {"1/z through 0 left of the frame", {-136, 0, 3, 138, -69, -9, -86, -191, 8, -185, 185, 5},
     ByMode(FillFails(kByZero), kDraws), {}},
    {"1/z through 0 left of the frame, again", {-134, -26, 2, 159, -24, -8, -4, 198, -6, 137, -147, 6},
     ByMode(FillFails(kByZero), kDraws), {}},
};

TEST_P(AdversarialTest, HostilePassesEndAsTheRulesSayAndLeaveTheNextPassNormal) {
    for (const TPassCase& c : kPassCases)
        for (int32_t repeat : {1, 8})
            for (TRenderMode mode : {rmAffine, rmPerspective}) {
                SCOPED_TRACE(::testing::Message() << c.what << ", repeat " << repeat << ", mode " << mode);
                const TFloatState before = CaptureFloatState();
                const TPassOutcome outcome = Pass(c.coords, repeat, mode);
                EXPECT_TRUE(CaptureFloatState() == before);
                const TPassOutcome expected = c.expected.For(repeat, mode);
                EXPECT_EQ(outcome, expected) << Describe(outcome) << ", not " << Describe(expected);
                CheckAfter(outcome, mode, outcome == kDraws ? c.drawn : std::nullopt);
                ExpectTheDefaultPictureNext();
            }
}

// The coordinate wraps to 32 bits in the projection (INT_MAX × 10 is −10,
// INT_MIN × 10 is 0), and a depth of ±2^31 − … puts the corner on the
// centre, so every such pass stays short and draws.
TEST_P(AdversarialTest, EachCoordinateAtEitherEndOfTheRangeDraws) {
    for (int corner = 0; corner < 4; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            for (int32_t value : {kMin, kMax})
                for (int32_t repeat : {1, 8})
                    for (TRenderMode mode : {rmAffine, rmPerspective}) {
                        int32_t coords[12];
                        std::copy(std::begin(kDefaultCorners), std::end(kDefaultCorners), coords);
                        coords[3 * corner + axis] = value;
                        SCOPED_TRACE(::testing::Message() << "corner " << corner + 1 << " axis " << "XYZ"[axis] << " = "
                                                          << value << ", repeat " << repeat << ", mode " << mode);
                        const TPassOutcome outcome = Pass(coords, repeat, mode);
                        EXPECT_EQ(outcome, kDraws) << Describe(outcome);
                        CheckAfter(outcome, mode, std::nullopt);
                        ExpectTheDefaultPictureNext();
                    }
}

struct TPlacedCorner {
    int32_t SX, SY, Z;
};

struct TPlacedCase {
    const char* what;
    TPlacedCorner corners[4];
    TExpected expected;
    std::optional<TDrawn> drawn;
};

// Projected positions that corner coordinates cannot give (odd rows and
// columns near the ends of the range), and rows whose 1/z passes exactly
// through 0: from −1 to 1 over 256 columns the steps are exact.
const TPlacedCase kPlacedCases[] = {
    {"rows from -2^31 to 2^31-1", {{100, kMin, 1}, {300, kMin, 1}, {300, kMax, 1}, {100, kMax, 1}}, All(kDraws),
     TDrawn{100, 300, 0, 288}},
    {"columns from -2^31 to 2^31-128", {{kMin, 10, 1}, {2147483519, 10, 1}, {2147483519, 200, 1}, {kMin, 200, 1}},
     All(kDraws), TDrawn{0, 399, 10, 199}},
    {"an upper end at column 2^31-1", {{kMax, 10, 1}, {300, 10, 1}, {300, 200, 1}, {100, 200, 1}},
     All(WalkFails(kInvalid)), {}},
    {"an upper end at column 2^31-1 above the view", {{kMax, -10, 1}, {300, -10, 1}, {300, -1, 1}, {100, -1, 1}},
     All(kDraws), TDrawn{0, -1, 0, -1}},
    {"1/z exactly 0 at column 228", {{100, 0, -1}, {356, 0, 1}, {356, 100, 1}, {100, 100, -1}},
     ByMode(kDraws, FillFails(kByZero)), {}},
    {"1/z exactly 0 at column -72", {{-200, 0, -1}, {56, 0, 1}, {56, 100, 1}, {-200, 100, -1}}, All(kDraws),
     TDrawn{0, 56, 0, 99}},
};

TEST_P(AdversarialTest, PlacedCornersAtTheEndsOfTheRangeEndAsTheRulesSay) {
    for (const TPlacedCase& c : kPlacedCases)
        for (int32_t repeat : {1, 8})
            for (TRenderMode mode : {rmAffine, rmPerspective}) {
                SCOPED_TRACE(::testing::Message() << c.what << ", repeat " << repeat << ", mode " << mode);
                const float r = static_cast<float>(repeat);
                const float u[4] = {0, r, r, 0}, v[4] = {0, 0, r, r};
                for (int n = 0; n < 4; ++n) PlaceCorner(n, c.corners[n].SX, c.corners[n].SY, c.corners[n].Z, u[n], v[n]);
                const TPassOutcome outcome = PlacedPass(mode);
                const TPassOutcome expected = c.expected.For(repeat, mode);
                EXPECT_EQ(outcome, expected) << Describe(outcome) << ", not " << Describe(expected);
                CheckAfter(outcome, mode, outcome == kDraws ? c.drawn : std::nullopt);
                ExpectTheDefaultPictureNext();
            }
}

// The whole state a caller may have set, through failing passes of every
// kind: the failure is the same as in the default state, and afterwards the
// rounding, flags, traps, x87 precision and flush-to-zero are the caller's.
struct TCallerState {
    const char* what;
    void (*set)();
};

const TCallerState kCallerStates[] = {
    {"the default state", [] {}},
#if defined(FE_UPWARD) && defined(FE_UNDERFLOW) && defined(FE_INEXACT)
    {"rounding upward with underflow and inexact raised",
     [] {
         std::fesetround(FE_UPWARD);
         std::feraiseexcept(FE_UNDERFLOW | FE_INEXACT);
     }},
#endif
#if defined(__GLIBC__)
    {"traps on invalid, division by zero and overflow",
     [] { feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }},
#endif
#if defined(TEXMAP_TEST_X86_STATE)
    {"rounding toward zero, 53-bit x87 precision, flush-to-zero and denormals-are-zero",
     [] {
         std::fesetround(FE_TOWARDZERO);
         uint16_t control;
         __asm__ volatile("fnstcw %0" : "=m"(control));
         control = static_cast<uint16_t>((control & ~0x300) | 0x200);
         __asm__ volatile("fldcw %0" : : "m"(control));
         _mm_setcsr(_mm_getcsr() | 0x8040);
     }},
    {"rounding downward with a trap on overflow and the overflow flag already raised",
     [] {
         std::fesetround(FE_DOWNWARD);
         std::feraiseexcept(FE_OVERFLOW);
         // The SSE overflow trap only: an x87 trap with its flag pending
         // would fire at the caller's own next x87 instruction.
         _mm_setcsr(_mm_getcsr() & ~0x0400u);
     }},
#endif
#if defined(TEXMAP_TEST_ARM64_STATE)
    {"rounding toward zero and flush-to-zero",
     [] {
         std::fesetround(FE_TOWARDZERO);
         uint64_t control;
         __asm__ volatile("mrs %0, fpcr" : "=r"(control));
         control |= uint64_t{1} << 24;
         __asm__ volatile("msr fpcr, %0" : : "r"(control));
     }},
#endif
};

struct TFailingPass {
    const char* what;
    int32_t coords[12];
    int32_t repeat;
    TRenderMode mode;
    TPassOutcome outcome;
};

const TFailingPass kFailingPasses[] = {
    {"depth 0", {-80, 80, 0, 80, 80, 20, 80, -80, 20, -80, -80, 5}, 2, rmPerspective, WalkFails(kByZero)},
    {"a column beyond 32 bits", {214748344, 0, 1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, 2, rmAffine,
     WalkFails(kInvalid)},
    {"a texel beyond 32 bits", {-80, 80, -1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, 8, rmAffine, FillFails(kInvalid)},
    {"1/z exactly 0 in a column", {-163, -93, -5, 101, 96, -5, 49, 33, 5, 144, 178, 5}, 1, rmPerspective,
     FillFails(kByZero)},
    {"1/z exactly 0 at a row's end", {-136, 0, 3, 138, -69, -9, -86, -191, 8, -185, 185, 5}, 2, rmAffine,
     FillFails(kByZero)},
};

TEST_P(AdversarialTest, AFailedPassLeavesTheCallersFloatingPointStateExactlyAsItWas) {
    for (const TCallerState& state : kCallerStates)
        for (const TFailingPass& pass : kFailingPasses) {
            SCOPED_TRACE(::testing::Message() << pass.what << ", " << state.what);
            const TSavedFloatEnvironment saved = SaveFloatEnvironment();
            std::feclearexcept(FE_ALL_EXCEPT);
            state.set();
            const TFloatState before = CaptureFloatState();
            const TPassOutcome outcome = Pass(pass.coords, pass.repeat, pass.mode);
            const TFloatState after = CaptureFloatState();
            DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
            const TFloatState afterNext = CaptureFloatState();
            RestoreFloatEnvironment(saved);  // before anything that may trap or round

            EXPECT_EQ(outcome, pass.outcome) << Describe(outcome);
            EXPECT_TRUE(after == before);
            EXPECT_TRUE(afterNext == before);
            EXPECT_TRUE(Frame() == defaultPicture_) << "the next pass is not the default picture";
        }
}

}  // namespace
}  // namespace texmap::test
