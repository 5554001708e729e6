// The textures built into the web page's module: the programs' own texture
// picture and the page's checkerboard and grid (assets/make_assets.py). Each
// is the table texmap-texture-table captures from its picture, embedded at
// build time (web/CMakeLists.txt), so the page draws with the texels
// texmap-render draws with that picture, and reads no picture itself.
#pragma once

#include <cstdint>

namespace texmap {

// The page's numbers for them (texmap_use_texture).
enum TBuiltInTexture : int32_t { btPicture = 0, btCheckerboard = 1, btGrid = 2 };

// Puts the texture into TextureMap.
void CaptureBuiltInTexture(TBuiltInTexture texture);

}  // namespace texmap
