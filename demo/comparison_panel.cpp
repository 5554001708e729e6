/*
 * Copies the drawn frame out of the renderer's buffer and joins such copies into larger pictures.
 * Every picture is row-major without gaps, so joining sideways interleaves rows while stacking
 * simply appends. The sizes come from the first picture given, and the others are not checked
 * against it.
 */
#include "comparison_panel.h"

#include <algorithm>

#include "view.h"

namespace texmap {

TFramePixels CopyBackBuffer() {
    TFramePixels frame{BackBuffer->Width(), BackBuffer->Height(), {}};
    frame.pixels.reserve(static_cast<std::size_t>(frame.width) * frame.height);
    for (int32_t y = 0; y < frame.height; ++y)
        frame.pixels.insert(frame.pixels.end(), BackBuffer->Row(y), BackBuffer->Row(y) + frame.width);
    return frame;
}

TFramePixels ComparisonPanel(const TFramePixels& affine, const TFramePixels& perspective,
                             const TFramePixels& errorMap) {
    const int32_t w = affine.width;
    // Sized from the affine frame alone; the other two must hold at least as many pixels, or the
    // copies below read past their ends.
    TFramePixels panel{3 * w, affine.height, std::vector<TColor>(3 * affine.pixels.size())};
    for (int32_t y = 0; y < affine.height; ++y) {
        const TColor* a = affine.pixels.data() + static_cast<std::size_t>(y) * w;
        const TColor* p = perspective.pixels.data() + static_cast<std::size_t>(y) * w;
        // Each output row is three input rows long: with w = 400, row 1 starts at 1200, its
        // perspective part at 1600 and its error map at 2000.
        TColor* out = panel.pixels.data() + static_cast<std::size_t>(y) * 3 * w;
        std::copy(a, a + w, out);
        std::copy(p, p + w, out + w);
        const TColor* e = errorMap.pixels.data() + static_cast<std::size_t>(y) * w;
        std::copy(e, e + w, out + 2 * w);
    }
    return panel;
}

TFramePixels FramesSideBySide(const std::vector<TFramePixels>& frames) {
    // No frames give an empty 0 × 0 panel, since front() may not be called on an empty vector.
    const int32_t w = frames.empty() ? 0 : frames.front().width;
    const int32_t h = frames.empty() ? 0 : frames.front().height;
    const std::size_t count = frames.size();
    TFramePixels panel{static_cast<int32_t>(count) * w, h,
                       std::vector<TColor>(count * static_cast<std::size_t>(w) * h)};
    for (int32_t y = 0; y < h; ++y)
        for (std::size_t i = 0; i < count; ++i) {
            const TColor* in = frames[i].pixels.data() + static_cast<std::size_t>(y) * w;
            // Frame i's share of row y is strip y × count + i: for y = 2, count = 3, i = 1 and w =
            // 400 it starts at 7 × 400 = 2800.
            std::copy(in, in + w, panel.pixels.data() + (static_cast<std::size_t>(y) * count + i) * w);
        }
    return panel;
}

TFramePixels PanelsAbove(const TFramePixels& upper, const TFramePixels& lower) {
    TFramePixels panel{upper.width, upper.height + lower.height, upper.pixels};
    panel.pixels.insert(panel.pixels.end(), lower.pixels.begin(), lower.pixels.end());
    return panel;
}

}  // namespace texmap
