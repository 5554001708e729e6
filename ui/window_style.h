// The application's style with the spacing the window's layout was drawn
// for: an option button's caption starts 4 pixels after its indicator, so
// the captions fit the widths they were given.
#pragma once

#include <QProxyStyle>

namespace texmap {

class TWindowStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace texmap
