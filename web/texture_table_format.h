// The layout of a texture table, which texmap-texture-table writes and
// web/texture_data.cpp reads: both follow this file, and so does the page
// test that reads the built-in table (web/tests/cases.test.js). It is small because the
// page's module carries every table it offers.
//
//   1 byte      the number of colours N, less one (1 <= N <= 256);
//   4 N bytes   the colours in the order of first use, each as 4
//               little-endian bytes (red, green, blue, 0);
//   the rest    the 128 × 128 texels in TextureMap's memory order (column by
//               column), each the index of its colour in TableIndexBits(N)
//               bits, packed from the lowest bits of each byte up.
#pragma once

#include <cstddef>

#include "renderer_state.h"

namespace texmap {

inline constexpr std::size_t kTableMaxColours = 256;

// The fewest bits that number `colours` colours, of those that divide a
// byte: 1, 2, 4 or 8.
constexpr int TableIndexBits(std::size_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// The bytes of a table of `colours` colours.
constexpr std::size_t TableBytes(std::size_t colours) {
    return 1 + 4 * colours + std::size_t{kTextureSize} * kTextureSize * TableIndexBits(colours) / 8;
}

}  // namespace texmap
