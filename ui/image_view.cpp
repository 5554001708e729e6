#include "image_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace texmap {

TImage::TImage(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

namespace {

// Whether the frame's pixels already stand at the top-left of the picture.
bool SamePixels(const QImage& picture, const QImage& frame) {
    if (frame.width() > picture.width() || frame.height() > picture.height()) return false;
    const auto rowBytes = static_cast<std::size_t>(frame.width()) * 4;
    for (int y = 0; y < frame.height(); ++y)
        if (std::memcmp(picture.constScanLine(y), frame.constScanLine(y), rowBytes) != 0) return false;
    return true;
}

}  // namespace

void TImage::DrawFrame(const QImage& frame) {
    const QImage source = frame.convertToFormat(QImage::Format_RGB32);
    if (picture_.isNull()) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(palette().color(backgroundRole()));
    } else if (SamePixels(picture_, source)) {
        return;
    }
    QPainter painter(&picture_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, source);
    painter.end();
    update();
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.fillRect(event->rect(), palette().color(backgroundRole()));
    if (!picture_.isNull()) {
        // Device-independent size: the painter's device-pixel scaling then
        // enlarges each picture pixel to a square of whole device pixels.
        QImage shown = picture_;
        shown.setDevicePixelRatio(1.0);
        painter.drawImage(QPoint(0, 0), shown);
    }
}

}  // namespace texmap
