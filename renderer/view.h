// The view geometry and the frame it is drawn into.
#pragma once

#include <cstdint>
#include <memory>

#include "raster.h"

namespace texmap {

// The window's render view, 400 × 289: the size every program draws at
// unless told otherwise (texmap-render's default, the web page's canvas).
inline constexpr int32_t kWindowViewWidth = 400;
inline constexpr int32_t kWindowViewHeight = 289;

// Rows of the scan-line table; no view may be taller.
inline constexpr int32_t kMaxViewHeight = 1024;

extern int32_t ViewWidth;
extern int32_t ViewHeight;
extern int32_t ViewCenterX;  // ViewWidth div 2: the column the depth axis projects onto
extern int32_t ViewCenterY;  // ViewHeight div 2: the row the depth axis projects onto

// The frame, ViewWidth × ViewHeight; created by SetupView, released by ReleaseView.
extern std::unique_ptr<TRaster> BackBuffer;

// Sets the view geometry and creates BackBuffer. A size that is negative or
// taller than kMaxViewHeight is refused with std::invalid_argument, one with
// more pixels than this machine can address with std::length_error; either
// changes nothing.
void SetupView(int32_t width, int32_t height);

// Releases BackBuffer; the renderer must not draw again until SetupView.
void ReleaseView();

}  // namespace texmap
