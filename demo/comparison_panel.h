// The comparison of the two modes as the web page shows it and texmap-render
// --compare writes it: affine | perspective | error map, side by side.
#pragma once

#include <cstdint>
#include <vector>

#include "raster.h"

namespace texmap {

// A frame's pixels row by row, in the renderer's colours (comparison_colour.h).
struct TFramePixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TColor> pixels;
};

// A copy of BackBuffer as the pass left it.
TFramePixels CopyBackBuffer();

// The three panels (3 × width by height) from three pictures of the same
// size: the two frames and their error map (error_map.h).
TFramePixels ComparisonPanel(const TFramePixels& affine, const TFramePixels& perspective,
                             const TFramePixels& errorMap);

// Frames of the same size side by side, left to right.
TFramePixels FramesSideBySide(const std::vector<TFramePixels>& frames);

// Two pictures of the same width, the first above the second.
TFramePixels PanelsAbove(const TFramePixels& upper, const TFramePixels& lower);

}  // namespace texmap
