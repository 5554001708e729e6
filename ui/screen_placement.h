// Placing top-level windows on their screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace texmap {

// The top-left corner that centres an outer size on a screen area: at
// (width difference) div 2 and (height difference) div 2, never off the
// area's top or left edge.
QPoint CentredPosition(const QRect& area, const QSize& outer);

// Centres the window on its screen with its outer frame, title bar
// included, as far as the frame is known now; once more at its first
// exposure, when the window system has usually put its frame on; and, where
// the frame comes only after that, once more when it does. Later showings
// leave the window where it is.
void CentreOnScreenWhenShown(QWidget* window);

}  // namespace texmap
