/*
 * Runs whole passes through DrawPolygon and checks what a caller can observe: when the callback
 * comes, what the frame holds after repeated and failed passes, and the float environment left
 * behind. The passes share the global ScanLines and BackBuffer, so each expected picture is copied
 * out with Frame before the next pass draws over it. Later frames are then compared with that copy
 * pixel by pixel.
 */
#include <cfenv>
#include <vector>

#include "float_state.h"
#include "renderer_fixture.h"

namespace texmap::test {
namespace {

std::vector<TColor> Frame() {
    // Pointers do not convert to TColor, so the braces choose the iterator-range constructor and
    // copy the pixels.
    return {BackBuffer->Pixels(), BackBuffer->Pixels() + BackBuffer->Width() * BackBuffer->Height()};
}

bool AllBlack() {
    for (TColor c : Frame())
        if (c != 0) return false;
    return true;
}

TEST_F(RendererTest, NotifiesTheModeOnceBetweenTheWalkAndTheFill) {
    for (TRenderMode mode : {rmAffine, rmPerspective}) {
        std::vector<TRenderMode> told;
        DrawPolygon(kDefaultCorners, 2, mode, [&](TRenderMode m) {
            told.push_back(m);
            EXPECT_TRUE(AllBlack());                 // not yet filled
            EXPECT_EQ(ScanLines[104].XRight, 240);  // already walked
        });
        // Comparing the whole vector checks the number of calls as well as the mode: a second call
        // would make told longer.
        EXPECT_EQ(told, std::vector<TRenderMode>{mode});
        EXPECT_FALSE(AllBlack());
    }
}

TEST_F(RendererTest, APassDependsOnlyOnItsInputs) {
    DrawPolygon(kDefaultCorners, 2, rmPerspective, nullptr);
    const std::vector<TColor> first = Frame();
    const int32_t other[12] = {-300, 200, 3, 90, 10, 40, 70, -90, 8, -100, -100, 2};
    // Another shape, repeat and mode in between would show up in the last frame if table rows or
    // pixels were carried over.
    DrawPolygon(other, 8, rmAffine, nullptr);
    DrawPolygon(kDefaultCorners, 2, rmPerspective, nullptr);
    EXPECT_EQ(Frame(), first);
}

struct FailedPassCase {
    const char* what;
    int32_t coords[12];
    TRenderMode mode;
    const char* message;
    bool filling;  // failed while filling, after the notification
};

const FailedPassCase kFailedPasses[] = {
    {"depth 0 on a walked edge", {-80, 80, 0, 80, 80, 20, 80, -80, 20, -80, -80, 5}, rmAffine,
     "Floating point division by zero", false},
    {"a column beyond 32 bits", {214748340, 0, 1, 80, 80, 20, 80, -80, 20, -80, -80, 5}, rmPerspective,
     "Invalid floating point operation", false},
    // A row's left end at 1/z exactly 0, which the affine set-up divides by.
    {"1/z of 0 at a row's end", {-136, 0, 3, 138, -69, -9, -86, -191, 8, -185, 185, 5}, rmAffine,
     "Floating point division by zero", true},
};

TEST_F(RendererTest, AFailedPassLeavesTheFrameAsFarAsItGotAndTheNextPassIsNormal) {
    DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
    const std::vector<TColor> normal = Frame();
    for (const FailedPassCase& c : kFailedPasses) {
        SCOPED_TRACE(c.what);
        bool told = false;
        try {
            DrawPolygon(c.coords, 2, c.mode, [&](TRenderMode) { told = true; });
            // Not fatal, so the remaining cases and the normal pass below still run.
            ADD_FAILURE() << "no error";
        } catch (const EFloatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(told, c.filling);
        if (!c.filling) {
            // The pass before left a full picture, so black here shows that the frame is cleared
            // even when the walk fails.
            EXPECT_TRUE(AllBlack());
        }
        DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
        EXPECT_EQ(Frame(), normal);
    }
}

TEST_F(RendererTest, ThePassRunsInTheDefaultFloatEnvironmentAndRestoresTheCallers) {
#if !defined(FE_UPWARD) || !defined(FE_UNDERFLOW)
    GTEST_SKIP() << "this platform has one rounding mode and no exception flags";
#else
    DrawPolygon(kDefaultCorners, 2, rmPerspective, nullptr);
    const std::vector<TColor> normal = Frame();

    const TSavedFloatEnvironment saved = SaveFloatEnvironment();
    // Rounding upward would move some texels if the pass computed in the caller's mode.
    std::fesetround(FE_UPWARD);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_UNDERFLOW);
    // Some processors raise inexact with underflow (arm64 does): the flags
    // the caller has are whatever this leaves.
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    DrawPolygon(kDefaultCorners, 2, rmPerspective, nullptr);
    const std::vector<TColor> upward = Frame();
    const int32_t zeroDepth[12] = {-80, 80, 0, 80, 80, 20, 80, -80, 20, -80, -80, 5};
    // Leaving by an exception has to restore the environment too, so the mode and flags are read
    // only after this second pass.
    EXPECT_THROW(DrawPolygon(zeroDepth, 2, rmPerspective, nullptr), EFloatError);
    const int round = std::fegetround();
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    // Must come after round and flags are read, as it overwrites both.
    RestoreFloatEnvironment(saved);

    EXPECT_EQ(upward, normal);
    EXPECT_EQ(round, FE_UPWARD);
    // Without this, a platform that ignored feraiseexcept would pass the next check with no flag
    // set at all.
    EXPECT_NE(raised & FE_UNDERFLOW, 0);
    EXPECT_EQ(flags, raised);
#endif
}

}  // namespace
}  // namespace texmap::test
