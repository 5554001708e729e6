/*
 * Keeps the global view size, centre and back buffer in step; a refused size throws before the
 * first of them changes.
 */
#include "view.h"

#include <stdexcept>

namespace texmap {

void SetupView(int32_t width, int32_t height) {
    if (width < 0 || height < 0) throw std::invalid_argument("The view size must not be negative");
    if (height > kMaxViewHeight) throw std::invalid_argument("The view must not be more than 1024 rows high");
    TRaster::CheckSize(width, height);
    ViewWidth = width;
    ViewHeight = height;
    ViewCenterX = ViewWidth / 2;
    // Integer halves: a height of 289 gives centre row 144.
    ViewCenterY = ViewHeight / 2;
    BackBuffer = std::make_unique<TRaster>();
    BackBuffer->SetWidth(ViewWidth);
    BackBuffer->SetHeight(ViewHeight);
}

void ReleaseView() { BackBuffer.reset(); }

}  // namespace texmap
