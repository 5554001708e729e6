// The texture table built into the web page's module: the bytes that
// texmap-texture-table writes from the programs' texture picture, embedded at
// build time (web/embed_bytes.cmake), so the page draws with the same texels
// without reading a picture.
#pragma once

#include <cstdint>

#include "raster.h"

namespace texmap {

// The colour the table holds at a texture column and row; a TPictureReader
// for CaptureTexture.
TColor TextureTableColour(int32_t column, int32_t row);

}  // namespace texmap
