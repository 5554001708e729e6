#include "comparison_image.h"

#include "comparison_colour.h"

namespace texmap {

namespace {

// The panel's rule works in the renderer's colour layout, red in the low byte.
uint32_t FromQRgb(QRgb c) { return Rgb(qRed(c), qGreen(c), qBlue(c)); }
QRgb ToQRgb(uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

QImage ComparisonImage(const QImage& affine, const QImage& perspective) {
    const int w = affine.width();
    const int h = affine.height();
    const QImage a = affine.convertToFormat(QImage::Format_RGB32);
    const QImage p = perspective.convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || p.isNull()) return {};

    QImage out(3 * w, h, QImage::Format_RGB32);
    if (out.isNull()) return out;
    for (int y = 0; y < h; ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lp = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        auto* lo = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            lo[x] = la[x];
            lo[w + x] = lp[x];
            lo[2 * w + x] = ToQRgb(DifferenceColour(FromQRgb(la[x]), FromQRgb(lp[x])));
        }
    }
    return out;
}

}  // namespace texmap
