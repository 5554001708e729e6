// What the demonstration starts with, in every front end: the corners, the
// repeat, the mode and the size of the render view. The window's fields,
// texmap-render's options, the web page and the tests' fixtures all take
// them from here.
#pragma once

#include <algorithm>
#include <cstdint>

#include "coordinate_fields.h"
#include "draw_polygon.h"
#include "view.h"

namespace texmap {

// Corner 1 X, Y, Z, corner 2 X, Y, Z, and so on: a square seen at an angle,
// nearer on the left, so the two modes differ at first sight.
inline constexpr int32_t kDefaultCorners[12] = {-80, 80, 5, 80, 80, 20, 80, -80, 20, -80, -80, 5};
inline constexpr int32_t kDefaultRepeat = 2;
inline constexpr TRenderMode kDefaultMode = rmAffine;
// The span length of the subdivided mode (rmSubdivided): the perspective
// division at every N-th column. The front ends take 1 to 16384, the width
// of the widest frame texmap-render draws; SpanInRange takes any other
// value to the nearer end.
inline constexpr int32_t kDefaultSpan = kDefaultSpanLength;
inline constexpr int32_t kMinSpan = 1;
inline constexpr int32_t kMaxSpan = 16384;
constexpr int32_t SpanInRange(int32_t spanLength) { return std::clamp(spanLength, kMinSpan, kMaxSpan); }
// The window's render view (400 × 289), as the renderer names it.
inline constexpr int32_t kDefaultViewWidth = kWindowViewWidth;
inline constexpr int32_t kDefaultViewHeight = kWindowViewHeight;

// kDefaultCorners as the fields show them: plain decimal texts.
TCoordinateTexts DefaultFieldTexts();

}  // namespace texmap
