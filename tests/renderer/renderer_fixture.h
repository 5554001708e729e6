// Shared set-up for the renderer's tests: the window's 400 × 289 view and a
// texture whose every texel names its own column and row, so a pixel of the
// frame tells which texel landed on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "renderer.h"

namespace texmap::test {

inline constexpr int32_t kDefaultCorners[12] = {-80, 80, 5, 80, 80, 20, 80, -80, 20, -80, -80, 5};

// Texel (tu, tv) has the colour tu | tv << 8 | 1 << 16: never black.
inline TColor TexelColor(int tu, int tv) { return static_cast<TColor>(tu | tv << 8 | 1 << 16); }

inline void CaptureLabelledTexture() {
    CaptureTexture([](int32_t column, int32_t row) { return TexelColor(column, row); });
}

// The texel drawn at a pixel; (-1, -1) where the pixel is still black.
inline std::pair<int, int> TexelAt(int32_t x, int32_t y) {
    const TColor c = BackBuffer->Pixel(x, y);
    if (c == 0) return {-1, -1};
    return {static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff)};
}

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

    // Draws only the given rows of the table (all others cleared) with one filler.
    static void FillRows(TRenderMode mode) { DrawScanLines(mode); }
};

}  // namespace texmap::test
