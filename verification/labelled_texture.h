// A texture whose every texel names its own column and row, so that a pixel
// of the frame tells which texel landed on it.
#pragma once

#include <cstdint>
#include <utility>

#include "texture.h"
#include "view.h"

namespace texmap::test {

// Texel (tu, tv) has the colour tu | tv << 8 | 1 << 16: never black.
inline TColor TexelColor(int tu, int tv) { return static_cast<TColor>(tu | tv << 8 | 1 << 16); }

inline void CaptureLabelledTexture() {
    CaptureTexture([](int32_t column, int32_t row) { return TexelColor(column, row); });
}

// The texel drawn at a pixel of BackBuffer; (-1, -1) where the pixel is still black.
inline std::pair<int, int> TexelAt(int32_t x, int32_t y) {
    const TColor c = BackBuffer->Pixel(x, y);
    if (c == 0) return {-1, -1};
    return {static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff)};
}

}  // namespace texmap::test
