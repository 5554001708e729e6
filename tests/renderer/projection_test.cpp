#include <climits>
#include <cstddef>

#include "renderer_fixture.h"

namespace texmap::test {
namespace {

struct ProjectionCase {
    const char* what;
    int32_t x, y, z;
    int32_t sx, sy;
};

const ProjectionCase kProjectionCases[] = {
    {"default corner 1", -80, 80, 5, 40, -16},
    {"default corner 2", 80, 80, 20, 240, 104},
    {"default corner 3", 80, -80, 20, 240, 184},
    {"default corner 4", -80, -80, 5, 40, 304},
    {"positive x truncates toward zero", 1, 0, 3, 203, 144},
    {"negative x truncates toward zero, not down", -1, 0, 3, 197, 144},
    {"positive y", 0, 1, 3, 200, 141},
    {"negative y", 0, -1, 3, 200, 147},
    {"depth 0 divides by 1", -80, 80, 0, -600, -656},
    {"negative depth mirrors through the centre", -80, 80, -5, 360, 304},
    // Outside the range where the products fit, everything wraps as 32-bit
    // two's complement.
    {"sum with the centre wraps", 214748364, 0, 1, -2147483456, 144},
    {"INT_MIN div -1 stays INT_MIN", 1073741824, -1073741824, -1, -2147483448, -2147483504},
    {"x times 10 wraps, -INT_MIN wraps", INT_MAX, INT_MIN, 1, 190, 144},
    {"products wrap before the division", INT_MIN, INT_MAX, 7, 200, 145},
    {"depth INT_MIN", INT_MAX, INT_MAX, INT_MIN, 200, 144},
};

TEST_F(RendererTest, ProjectsEachCornerWithTruncatingWrappingArithmetic) {
    for (const ProjectionCase& c : kProjectionCases) {
        SCOPED_TRACE(c.what);
        // The corner is taken over as corner 3, the others at the origin.
        int32_t coords[12] = {0, 0, 1, 0, 0, 1, c.x, c.y, c.z, 0, 0, 1};
        SetupVertices(coords, 2);
        EXPECT_EQ(Vertices[2].X, c.x);
        EXPECT_EQ(Vertices[2].Y, c.y);
        EXPECT_EQ(Vertices[2].Z, c.z);
        EXPECT_EQ(Vertices[2].SX, c.sx);
        EXPECT_EQ(Vertices[2].SY, c.sy);
    }
}

TEST_F(RendererTest, GivesCornersTheTextureCoordinatesOfTheRepeat) {
    for (int32_t repeat : {1, 2, 8}) {
        SCOPED_TRACE(repeat);
        SetupVertices(kDefaultCorners, repeat);
        const float r = static_cast<float>(repeat);
        const float expected[4][2] = {{0, 0}, {r, 0}, {r, r}, {0, r}};
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(Vertices[n].U, expected[n][0]);
            EXPECT_EQ(Vertices[n].V, expected[n][1]);
        }
    }
}

TEST(SetupView, CentresTheViewAtTheTruncatedHalf) {
    SetupView(400, 289);
    EXPECT_EQ(ViewCenterX, 200);
    EXPECT_EQ(ViewCenterY, 144);
    EXPECT_EQ(BackBuffer->Width(), 400);
    EXPECT_EQ(BackBuffer->Height(), 289);
    SetupView(7, 1);
    EXPECT_EQ(ViewCenterX, 3);
    EXPECT_EQ(ViewCenterY, 0);
    ReleaseView();
}

TEST(SetupView, RefusesAViewTallerThanTheTableAndKeepsTheOldOne) {
    SetupView(400, 289);
    EXPECT_THROW(SetupView(400, 1025), std::invalid_argument);
    EXPECT_THROW(SetupView(-1, 10), std::invalid_argument);
    EXPECT_EQ(ViewHeight, 289);
    EXPECT_EQ(BackBuffer->Height(), 289);
    SetupView(400, 1024);
    EXPECT_EQ(BackBuffer->Height(), 1024);
    ReleaseView();
}

// On a 32-bit target the widest view's pixel count would wrap the size of
// its allocation; there it is refused before anything changes. A 64-bit
// target can address it (and fails, if at all, only for want of memory).
TEST(SetupView, RefusesAFrameLargerThanTheAddressSpace) {
    if constexpr (sizeof(std::size_t) > 4) GTEST_SKIP() << "a 64-bit address space holds every frame";
    SetupView(400, 289);
    EXPECT_THROW(SetupView(2147483647, 1024), std::length_error);
    EXPECT_THROW(SetupView(1 << 20, 1024), std::length_error);
    // 2^32 + 1024 pixels: a 32-bit count would wrap to 1024.
    EXPECT_THROW(SetupView((1 << 22) + 1, 1024), std::length_error);
    EXPECT_EQ(ViewWidth, 400);
    EXPECT_EQ(BackBuffer->Width(), 400);
    TRaster raster;
    raster.SetHeight(1024);
    EXPECT_THROW(raster.SetWidth(1 << 20), std::length_error);
    EXPECT_EQ(raster.Width(), 0);
    ReleaseView();
}

}  // namespace
}  // namespace texmap::test
