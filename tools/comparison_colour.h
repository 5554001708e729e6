// The colours of the difference panel in the comparison picture: affine |
// perspective | difference. texmap-render --compare draws it through Qt, the
// web page without Qt; both take each pixel of the panel from here.
#pragma once

#include <cstdint>

#include "raster.h"

namespace texmap {

// The marker hue of the difference panel (at full brightness), in the
// renderer's layout: red in the low byte, then green, then blue.
inline constexpr TColor kDifferenceMarker = 0xFF00FFu;  // magenta

// Brightness 0 to 255 of a colour in the renderer's layout (top byte ignored).
constexpr int32_t Luma(TColor c) {
    const int32_t r = static_cast<int32_t>(c & 0xFF), g = static_cast<int32_t>((c >> 8) & 0xFF),
                  b = static_cast<int32_t>((c >> 16) & 0xFF);
    return (r * 299 + g * 587 + b * 114) / 1000;
}

constexpr TColor Rgb(int32_t r, int32_t g, int32_t b) {
    return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}

// One pixel of the difference panel from the two frames' pixels there (top
// bytes 0). Where they agree: the affine colour as a grey a third as bright,
// so the picture stays recognisable without competing with the marker.
// Where they differ: the marker hue, from half to full brightness with the
// perspective pixel's luma, so the corrected picture still shows through.
constexpr TColor DifferenceColour(TColor affine, TColor perspective) {
    if (affine == perspective) {
        const int32_t grey = Luma(affine) / 3;
        return Rgb(grey, grey, grey);
    }
    const int32_t level = 128 + Luma(perspective) / 2;
    const auto scaled = [level](int32_t shift) {
        return static_cast<int32_t>((kDifferenceMarker >> shift) & 0xFF) * level / 255;
    };
    return Rgb(scaled(0), scaled(8), scaled(16));
}

}  // namespace texmap
