// The texture table and the mapping from a texture coordinate to a texel.
#pragma once

#include <cstdint>
#include <functional>

#include "raster.h"
#include "renderer_state.h"

namespace texmap {

// Reads the pixel at a column and row of the texture picture's own grid.
using TPictureReader = std::function<TColor(int32_t column, int32_t row)>;

// Fills TextureMap from the picture's top-left 128 × 128 pixels, column by column.
void CaptureTexture(const TPictureReader& pixelAt);

// The low seven bits of the truncated product 127 × t, in two's complement:
// the pattern repeats every 128/127 of t, and negative products count down
// from 127.
inline int32_t TexelIndex(int32_t truncatedProduct) { return truncatedProduct & (kTextureSize - 1); }

}  // namespace texmap
