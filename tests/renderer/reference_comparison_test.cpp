// The comparison every hostile pass and the fuzz target rely on: it must
// find each kind of difference, and name the first one.
#include <functional>
#include <optional>
#include <string>

#include "reference_comparison.h"
#include "renderer_fixture.h"

namespace texmap::test {
namespace {

constexpr int32_t kZeroDepth[12] = {-80, 80, 0, 80, 80, 20, 80, -80, 20, -80, -80, 5};

struct TComparisonCase {
    const char* what;
    const int32_t (*coords)[12];
    TRenderMode mode;              // the mode the pass draws in
    TPassOutcome claimed;          // the outcome handed to the comparison
    TRenderMode comparedMode;      // the mode handed to the comparison
    std::function<void()> tamper;  // changes the pass's table or frame afterwards
    std::optional<std::string> difference;
};

const TComparisonCase kCases[] = {
    {"the pass as it is", &kDefaultCorners, rmAffine, kDraws, rmAffine, [] {}, std::nullopt},
    {"a failed walk as it is", &kZeroDepth, rmAffine, WalkFails(TFloatFault::DivisionByZero), rmAffine, [] {},
     std::nullopt},
    {"another outcome of the walk", &kZeroDepth, rmAffine, kDraws, rmAffine, [] {},
     "draws where the reference fails in the walk: Floating point division by zero"},
    {"another outcome of the fill", &kDefaultCorners, rmAffine, FillFails(TFloatFault::Overflow), rmAffine, [] {},
     "fails in the fill: Floating point overflow where the reference draws"},
    {"one crossing of the table", &kDefaultCorners, rmPerspective, kDraws, rmPerspective,
     [] { ++ScanLines[100].XLeft; }, "row 100 of the table differs from the reference's"},
    {"one pixel of the frame", &kDefaultCorners, rmPerspective, kDraws, rmPerspective,
     [] { BackBuffer->SetPixel(123, 45, 0xFFFFFF); }, "the frame differs from the reference's at column 123, row 45"},
};

TEST_F(RendererTest, TheComparisonWithTheReferenceNamesTheFirstDifference) {
    for (const TComparisonCase& c : kCases) {
        SCOPED_TRACE(c.what);
        try {
            DrawPolygon(*c.coords, 2, c.mode, nullptr);
        } catch (const EFloatError&) {
            // the outcome is what the case claims
        }
        c.tamper();
        EXPECT_EQ(DifferenceFromReference(c.claimed, c.comparedMode), c.difference);
    }
}

// The other mode's frame differs from the pass's somewhere: the comparison
// is held to the mode it is told.
TEST_F(RendererTest, TheComparisonWithTheReferenceFillsInTheModeItIsTold) {
    DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
    const std::optional<std::string> difference = DifferenceFromReference(kDraws, rmPerspective);
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->rfind("the frame differs from the reference's at column ", 0), 0u) << *difference;
}

}  // namespace
}  // namespace texmap::test
