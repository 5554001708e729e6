#include "window_style.h"

#include <QStringList>
#include <QStyleFactory>
#include <QWidget>

namespace texmap {

// Without the classic style (a Qt built without it) the application's own is used.
TWindowStyle::TWindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

int TWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    if (metric == PM_RadioButtonLabelSpacing) return 4;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// The classic style asks the desktop's theme whether a dialog's buttons
// show icons, and some themes say yes (a tick on "OK"); its buttons never did.
int TWindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QFont WindowFont() {
    QFont font;
    // Qt takes the first of these that is installed, and only when none is
    // does it fall back to what fontconfig substitutes for the first.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void ApplyWindowStyle(QWidget* window) {
    auto* style = new TWindowStyle;
    style->setParent(window);
    window->setStyle(style);
    for (QWidget* control : window->findChildren<QWidget*>()) control->setStyle(style);
    window->setFont(WindowFont());
}

}  // namespace texmap
