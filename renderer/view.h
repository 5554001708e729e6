// The view geometry and the frame it is drawn into.
#pragma once

#include <cstdint>

#include "renderer_state.h"

namespace texmap {

// Sets the view geometry and creates BackBuffer. A size that is negative or
// taller than kMaxViewHeight is refused with std::invalid_argument, one with
// more pixels than this machine can address with std::length_error; either
// changes nothing.
void SetupView(int32_t width, int32_t height);

// Releases BackBuffer; the renderer must not draw again until SetupView.
void ReleaseView();

}  // namespace texmap
