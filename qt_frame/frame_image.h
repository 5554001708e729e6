// Conversions between the renderer's colours and Qt pictures, shared by the
// command-line renderer and the window.
//
// The renderer's colour is 0x00BBGGRR (red in the low byte, top byte 0);
// Qt's QRgb is 0xAARRGGBB. Every conversion keeps the 8-bit channels exactly.
#pragma once

#include <QImage>

#include "raster.h"

namespace texmap {

// The frame as a QImage::Format_RGB32 picture of the raster's size, every
// pixel the raster's colour exactly (the raster's top byte is dropped).
// Null when the picture cannot be allocated (or the raster is empty).
QImage FrameToImage(const TRaster& raster);

// The colour of the picture's pixel at column x, row y, in the renderer's
// layout: red in the low byte, then green, then blue, top byte 0. Any
// QImage format works (indexed pictures give their palette colour); alpha is
// ignored. The pixel must lie inside the picture.
TColor ImagePixelColor(const QImage& image, int x, int y);

// Fills the renderer's texture table from the picture's top-left 128 × 128
// pixels, each read with ImagePixelColor. The picture must be at least that
// large.
void CaptureTexture(const QImage& picture);

}  // namespace texmap
