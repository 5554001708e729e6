// The titles of the window (and of the web page), and which one a pass
// leaves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "draw_polygon.h"

namespace texmap {

// Until the first pass that reaches its fill stage.
inline constexpr std::string_view kStartTitle = "Texture Mapping Demo";

// The title a pass sets once it reaches its fill stage. The subdivided mode
// (which the window does not offer) names its span length:
// "Perspective Texture Mapping Test: SUBDIVIDED (every 16 pixels)", and for
// a span length of 1 "... SUBDIVIDED (every pixel)"; the other two modes
// ignore the span length.
std::string ModeTitle(TRenderMode mode, int32_t spanLength = kDefaultSpanLength);

// The title after a pass that had `before`: the mode's once the pass reached
// its fill stage (even if filling then failed), otherwise unchanged.
std::string TitleAfterPass(std::string_view before, bool reachedFill, TRenderMode mode,
                           int32_t spanLength = kDefaultSpanLength);

}  // namespace texmap
