#include "texture_data.h"

#include <cstddef>

#include "texture.h"

// Generated from the table file: kTextureSize × kTextureSize colours.
extern const unsigned char kTextureTableBytes[];

namespace texmap {

TColor TextureTableColour(int32_t column, int32_t row) {
    // The order texmap-texture-table writes: column by column, each colour
    // as 4 little-endian bytes.
    const unsigned char* bytes = kTextureTableBytes + (static_cast<std::size_t>(column) * kTextureSize + row) * 4;
    return static_cast<TColor>(bytes[0]) | static_cast<TColor>(bytes[1]) << 8 | static_cast<TColor>(bytes[2]) << 16 |
           static_cast<TColor>(bytes[3]) << 24;
}

}  // namespace texmap
