// The style the window's layout was drawn for: Qt's classic "Windows"
// style, whose group boxes carry their captions in the frame line and whose
// option buttons sit inside the frame at the laid-out positions, with an
// option button's caption 4 pixels after its indicator, so that the
// captions fit the widths they were given.
#pragma once

#include <QProxyStyle>

namespace texmap {

class TWindowStyle : public QProxyStyle {
public:
    TWindowStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace texmap
