/*
 * Copies a frame's pixels row by row into a QImage, moving red from the low byte to where QRgb
 * keeps it.
 */
#include "comparison_image.h"

namespace texmap {

QImage FramePixelsImage(const TFramePixels& pixels) {
    QImage out(pixels.width, pixels.height, QImage::Format_RGB32);
    // A zero width or height ends here too.
    if (out.isNull()) return out;
    for (int y = 0; y < pixels.height; ++y) {
        // The renderer's colour layout: red in the low byte.
        const TColor* row = pixels.pixels.data() + static_cast<std::size_t>(y) * pixels.width;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Pure red, 0x0000FF in the frame, becomes 0xFFFF0000: qRgb also sets alpha to 255.
        for (int x = 0; x < pixels.width; ++x) line[x] = qRgb(row[x] & 0xFF, (row[x] >> 8) & 0xFF, (row[x] >> 16) & 0xFF);
    }
    return out;
}

}  // namespace texmap
