/*
 * Draws one affine polygon in a 400 by 289 view and checks ScanLines[0].XRight.
 */
#include <gtest/gtest.h>
#include "renderer.h"
using namespace texmap;
TEST(Smoke, DefaultPass) {
    SetupView(400, 289);
    const int32_t c[12] = {-80, 80, 5, 80, 80, 20, 80, -80, 20, -80, -80, 5};
    DrawPolygon(c, 2, rmAffine, nullptr);
    EXPECT_EQ(ScanLines[0].XRight, 66);
}
