#include "frame_image.h"

#include <cstddef>

namespace texmap {

QImage FrameToImage(const TRaster& raster) {
    QImage image(raster.Width(), raster.Height(), QImage::Format_RGB32);
    if (image.isNull()) return image;  // not enough memory, or an empty raster
    const TColor* pixels = raster.Pixels();
    for (int y = 0; y < raster.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const TColor* row = pixels + static_cast<std::size_t>(y) * raster.Width();
        for (int x = 0; x < raster.Width(); ++x) {
            const TColor c = row[x];
            line[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    }
    return image;
}

TColor ImagePixelColor(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return static_cast<TColor>(qRed(p)) | static_cast<TColor>(qGreen(p)) << 8 | static_cast<TColor>(qBlue(p)) << 16;
}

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
