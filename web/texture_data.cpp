#include "texture_data.h"

#include <cstddef>

#include "texture.h"
#include "texture_table_format.h"

// Generated from the table files (embed_bytes.cmake).
#include "checkerboard_table.inc"
#include "grid_table.inc"
#include "picture_table.inc"

namespace texmap {
namespace {

// Where a table's texel indices start, and how many bits each takes.
constexpr std::size_t Colours(const unsigned char* table) { return std::size_t{table[0]} + 1; }
constexpr std::size_t IndicesStart(const unsigned char* table) { return 1 + 4 * Colours(table); }

constexpr unsigned TexelIndex(const unsigned char* table, std::size_t texel) {
    const int bits = TableIndexBits(Colours(table));
    const std::size_t perByte = static_cast<std::size_t>(8 / bits);
    return (table[IndicesStart(table) + texel / perByte] >> (texel % perByte * bits)) & ((1u << bits) - 1);
}

// A table laid out as texture_table_format.h says: as long as its number of
// colours makes it, and every texel naming one of its colours.
template <std::size_t Size>
constexpr bool IsWholeTable(const unsigned char (&table)[Size]) {
    if (TableBytes(Colours(table)) != Size) return false;
    for (std::size_t texel = 0; texel < std::size_t{kTextureSize} * kTextureSize; ++texel)
        if (TexelIndex(table, texel) >= Colours(table)) return false;
    return true;
}
static_assert(IsWholeTable(kPictureTable), "the built-in picture's texture table is damaged");
static_assert(IsWholeTable(kCheckerboardTable), "the checkerboard's texture table is damaged");
static_assert(IsWholeTable(kGridTable), "the grid's texture table is damaged");

TColor TableColour(const unsigned char* table, int32_t column, int32_t row) {
    const std::size_t texel = static_cast<std::size_t>(column) * kTextureSize + static_cast<std::size_t>(row);
    const unsigned char* colour = table + 1 + 4 * std::size_t{TexelIndex(table, texel)};
    return static_cast<TColor>(colour[0]) | static_cast<TColor>(colour[1]) << 8 |
           static_cast<TColor>(colour[2]) << 16 | static_cast<TColor>(colour[3]) << 24;
}

}  // namespace

void CaptureBuiltInTexture(TBuiltInTexture texture) {
    const unsigned char* table = texture == btCheckerboard ? kCheckerboardTable
                                 : texture == btGrid       ? kGridTable
                                                           : kPictureTable;
    CaptureTexture([table](int32_t column, int32_t row) { return TableColour(table, column, row); });
}

}  // namespace texmap
