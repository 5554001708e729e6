// The messages a front end reports, and their full stop: an error's message
// is reported with a full stop added at its end, in the window's box, on
// texmap-render's standard error and in the web page alike.
#pragma once

#include <string>
#include <string_view>

#include "draw_polygon.h"

namespace texmap {

// What a front end says when memory runs out, before its full stop.
inline constexpr std::string_view kNotEnoughMemory = "Not enough memory";

// The message as reported: with its full stop.
std::string Reported(std::string_view message);

// What a failed pass of the comparison adds to its message, so the report
// names the mode that failed: " in the affine pass", " in the perspective
// pass", " in the subdivided pass". A single pass adds nothing.
std::string_view ComparisonPassContext(TRenderMode mode);

}  // namespace texmap
