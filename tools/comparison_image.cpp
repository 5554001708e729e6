#include "comparison_image.h"

namespace texmap {

namespace {

int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// Where the frames agree: the affine colour as a grey a third as bright, so
// the picture stays recognisable without competing with the marker.
QRgb Agreeing(QRgb affine) {
    const int grey = Luma(affine) / 3;
    return qRgb(grey, grey, grey);
}

// Where they differ: the marker hue, from half to full brightness with the
// perspective pixel's luma, so the corrected picture still shows through.
QRgb Differing(QRgb perspective) {
    const int level = 128 + Luma(perspective) / 2;
    return qRgb(qRed(kDifferenceMarker) * level / 255, qGreen(kDifferenceMarker) * level / 255,
                qBlue(kDifferenceMarker) * level / 255);
}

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
            lo[2 * w + x] = la[x] == lp[x] ? Agreeing(la[x]) : Differing(lp[x]);
        }
    }
    return out;
}

}  // namespace texmap
