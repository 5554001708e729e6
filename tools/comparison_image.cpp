#include "comparison_image.h"

#include "comparison_panel.h"

namespace texmap {

namespace {

// The panel is composed in the renderer's colour layout, red in the low byte.
TFramePixels FramePixels(const QImage& image) {
    TFramePixels frame{image.width(), image.height(), {}};
    frame.pixels.reserve(static_cast<std::size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < frame.width; ++x)
            frame.pixels.push_back(static_cast<TColor>(qRed(line[x])) | static_cast<TColor>(qGreen(line[x])) << 8 |
                                   static_cast<TColor>(qBlue(line[x])) << 16);
    }
    return frame;
}

}  // namespace

QImage ComparisonImage(const QImage& affine, const QImage& perspective) {
    const QImage a = affine.convertToFormat(QImage::Format_RGB32);
    const QImage p = perspective.convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || p.isNull()) return {};

    const TFramePixels panel = ComparisonPanel(FramePixels(a), FramePixels(p));
    QImage out(panel.width, panel.height, QImage::Format_RGB32);
    if (out.isNull()) return out;
    for (int y = 0; y < panel.height; ++y) {
        const TColor* row = panel.pixels.data() + static_cast<std::size_t>(y) * panel.width;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < panel.width; ++x) line[x] = qRgb(row[x] & 0xFF, (row[x] >> 8) & 0xFF, (row[x] >> 16) & 0xFF);
    }
    return out;
}

}  // namespace texmap
