// The two row fillers: every row of the scan-line table that holds two
// crossings in different columns becomes textured pixels of BackBuffer.
#pragma once

namespace texmap {

// Texture coordinates exact at both ends of a row, stepped linearly between.
void DrawAffine();

// u/z, v/z and 1/z stepped linearly, divided at every pixel.
void DrawPerspective();

}  // namespace texmap
