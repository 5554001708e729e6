// The look the window's layout was drawn for, which its message boxes share:
// Qt's classic "Windows" style, whose group boxes carry their captions in the
// frame line and whose option buttons sit inside the frame at the laid-out
// positions, with an option button's caption 4 pixels after its indicator
// and push buttons that carry text only; and the face of 11 pixels the
// captions' widths were measured with.
#pragma once

#include <QFont>
#include <QProxyStyle>

class QWidget;

namespace texmap {

class TWindowStyle : public QProxyStyle {
public:
    TWindowStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

// The layout's face by name, through Qt's font matching (fontconfig on
// Linux): "MS Sans Serif" where it exists, else Liberation Sans, which the
// layout is measured with (the Debian package depends on fonts-liberation2),
// else a face with Liberation Sans's widths (Arimo, Arial, Helvetica, Nimbus
// Sans). Where none is installed the matching falls back to the system's
// sans-serif, which may be wider: FitCaptions (caption_fit.h) then makes
// the window's font smaller.
QFont WindowFont();

// Gives a top-level widget and every widget in it the window's style (one
// instance, owned by the widget) and font. A style applies to the widget it
// is set on only, not to its children, so call it once they all exist.
void ApplyWindowStyle(QWidget* window);

}  // namespace texmap
