#include "window_style.h"

#include <QStyleFactory>

namespace texmap {

// Without the classic style (a Qt built without it) the application's own is used.
TWindowStyle::TWindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

int TWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_RadioButtonLabelSpacing) return 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace texmap
