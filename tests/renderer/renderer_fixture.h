// Shared set-up for the renderer's tests: the window's 400 × 289 view and
// the labelled texture.
#pragma once

#include <gtest/gtest.h>
#include <hwy/tests/hwy_gtest.h>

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

// The window's view with the labelled texture and a cleared table: the state
// both fixtures below start every test in.
inline void SetUpWindowView() {
    SetupView(kWindowViewWidth, kWindowViewHeight);
    CaptureLabelledTexture();
    ClearScanLines();
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpWindowView(); }
    void TearDown() override { ReleaseView(); }
};

// RendererTest once for each Highway target this processor runs, the scalar
// one included, through Highway's per-target tests: Loops() are that
// target's span loops, and Fill draws the table with them. A suite of this
// fixture is instantiated with HWY_TARGET_INSTANTIATE_TEST_SUITE_P.
class RendererTargetTest : public hwy::TestWithParamTarget {
protected:
    void SetUp() override {
        hwy::TestWithParamTarget::SetUp();
        SetUpWindowView();
    }
    void TearDown() override {
        ReleaseView();
        hwy::TestWithParamTarget::TearDown();
    }

    // Highway's dispatch, which the target parameter has narrowed to that target.
    static const TFillLoops& Loops() { return ProcessorFillLoops(); }

    // ScanLines into BackBuffer with the mode's filler and the given loops.
    static void Fill(TRenderMode mode, const TFillLoops& loops) {
        DrawScanLines(mode, ScanLines, *BackBuffer, TextureMap, loops);
    }
    static void Fill(TRenderMode mode) { Fill(mode, Loops()); }
};

}  // namespace texmap::test
