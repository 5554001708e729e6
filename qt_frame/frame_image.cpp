/*
 * Copies colours between the renderer's rasters and Qt pictures one pixel at a time, swapping the
 * red and blue bytes on the way.
 */
#include "frame_image.h"

#include <cstddef>

#include "texture.h"

namespace texmap {

QImage FrameToImage(const TRaster& raster) {
    QImage image(raster.Width(), raster.Height(), QImage::Format_RGB32);
    if (image.isNull()) return image;  // not enough memory, or an empty raster
    const TColor* pixels = raster.Pixels();
    for (int y = 0; y < raster.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Widened before the multiplication, so that the offset of a row in a very large frame
        // cannot overflow an int.
        const TColor* row = pixels + static_cast<std::size_t>(y) * raster.Width();
        for (int x = 0; x < raster.Width(); ++x) {
            const TColor c = row[x];
            // For example, 0x00332211 (red 0x11, green 0x22, blue 0x33) becomes 0xFF112233, as
            // qRgb sets alpha to 255.
            line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    return image;
}

TColor ImagePixelColor(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return static_cast<TColor>(qRed(p)) | static_cast<TColor>(qGreen(p)) << 8 | static_cast<TColor>(qBlue(p)) << 16;
}

void CaptureTexture(const QImage& picture) {
    CaptureTexture([&picture](int32_t column, int32_t row) { return ImagePixelColor(picture, column, row); });
}

}  // namespace texmap
