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
    TFramePixels panel{3 * w, affine.height, std::vector<TColor>(3 * affine.pixels.size())};
    for (int32_t y = 0; y < affine.height; ++y) {
        const TColor* a = affine.pixels.data() + static_cast<std::size_t>(y) * w;
        const TColor* p = perspective.pixels.data() + static_cast<std::size_t>(y) * w;
        TColor* out = panel.pixels.data() + static_cast<std::size_t>(y) * 3 * w;
        std::copy(a, a + w, out);
        std::copy(p, p + w, out + w);
        const TColor* e = errorMap.pixels.data() + static_cast<std::size_t>(y) * w;
        std::copy(e, e + w, out + 2 * w);
    }
    return panel;
}

}  // namespace texmap
