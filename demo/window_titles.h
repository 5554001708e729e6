// The two titles of the window (and of the web page), and which one a pass
// leaves.
#pragma once

#include <string_view>

#include "draw_polygon.h"

namespace texmap {

// Until the first pass that reaches its fill stage.
inline constexpr std::string_view kStartTitle = "Texture Mapping Demo";

// The title a pass sets once it reaches its fill stage.
std::string_view ModeTitle(TRenderMode mode);

// The title after a pass that had `before`: the mode's once the pass reached
// its fill stage (even if filling then failed), otherwise unchanged.
std::string_view TitleAfterPass(std::string_view before, bool reachedFill, TRenderMode mode);

}  // namespace texmap
