// The colours of the difference panel in the comparison picture: affine |
// perspective | difference. texmap-render --compare draws it through Qt, the
// web page without Qt; both take each pixel of the panel from here.
//
// Colours are in the renderer's layout (TColor): red in the low byte, then
// green, then blue, top byte 0. No Qt and no renderer header, so that every
// front end can include it.
#pragma once

#include <cstdint>

namespace texmap {

// The marker hue of the difference panel, at full brightness.
inline constexpr uint32_t kDifferenceMarker = 0xFF00FFu;  // magenta

// Brightness 0 to 255.
constexpr int32_t Luma(uint32_t c) {
    const auto channel = [c](int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); };
    return (channel(0) * 299 + channel(8) * 587 + channel(16) * 114) / 1000;
}

constexpr uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

// One pixel of the difference panel from the two frames' pixels there.
// Where they agree: the affine colour as a grey a third as bright, so the
// picture stays recognisable without competing with the marker. Where they
// differ: the marker hue, from half to full brightness with the perspective
// pixel's luma, so the corrected picture still shows through.
constexpr uint32_t DifferenceColour(uint32_t affine, uint32_t perspective) {
    if (affine == perspective) {
        const int32_t grey = Luma(affine) / 3;
        return Rgb(grey, grey, grey);
    }
    const int32_t level = 128 + Luma(perspective) / 2;
    const auto scaled = [level](int shift) {
        return static_cast<int32_t>((kDifferenceMarker >> shift) & 0xFF) * level / 255;
    };
    return Rgb(scaled(0), scaled(8), scaled(16));
}

}  // namespace texmap
