// Shared set-up for the renderer's tests: the window's 400 × 289 view and
// the labelled texture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "default_corners.h"
#include "labelled_texture.h"
#include "renderer.h"

namespace texmap::test {

// A cleared table row with two crossings, for driving the fillers directly.
inline TScanLine Row(int32_t xLeft, int32_t xRight, float luz, float lvz, float liz, float ruz, float rvz, float riz) {
    return TScanLine{2, xLeft, xRight, luz, lvz, liz, ruz, rvz, riz};
}

// Places corner n at a projected position, with a depth and texture coordinates.
inline void PlaceCorner(int n, int32_t sx, int32_t sy, int32_t z, float u = 0, float v = 0) {
    Vertices[n].SX = sx;
    Vertices[n].SY = sy;
    Vertices[n].Z = z;
    Vertices[n].U = u;
    Vertices[n].V = v;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetupView(400, 289);
        CaptureLabelledTexture();
        ClearScanLines();
    }
    void TearDown() override { ReleaseView(); }
};

}  // namespace texmap::test
