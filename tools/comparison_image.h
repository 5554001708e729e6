// The pictures texmap-render writes from the shared layer's pixels: the
// side-by-side comparison (affine | perspective | error map, 3 × width by
// height; ComparisonPanel, which the web page draws too) and the error map.
#pragma once

#include <QImage>

#include "comparison_panel.h"

namespace texmap {

// The pixels as a picture. Null when Qt has no memory for it.
QImage FramePixelsImage(const TFramePixels& pixels);

}  // namespace texmap
