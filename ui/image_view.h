// A borderless area that shows a picture at its top-left corner.
#pragma once

#include <QImage>
#include <QWidget>

namespace texmap {

// Shows its picture unscaled (one picture pixel per device-independent
// pixel) at its top-left corner; the rest of its area shows the parent's
// background colour. Under high-DPI scaling the picture is enlarged without
// smoothing, so every pixel stays a sharp square.
//
// The widget paints its whole area itself and is marked so: Qt then fills
// no background under it first.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);

    // Copies the frame into the picture with its top-left corner at (0, 0).
    // The first time, the picture is created at the widget's own size. The
    // widget is repainted only when its pixels actually change, so a pass
    // that draws the same frame again schedules no paint at all.
    void DrawFrame(const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

}  // namespace texmap
