/*
 * Fills the global TextureMap through a caller's reader, one call per texel.
 */
#include "texture.h"

namespace texmap {

void CaptureTexture(const TPictureReader& pixelAt) {
    for (int32_t i = 0; i < kTextureSize; ++i)
        for (int32_t j = 0; j < kTextureSize; ++j) TextureMap[i][j] = pixelAt(i, j);
}

}  // namespace texmap
