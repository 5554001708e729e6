// X displays of 8 bits a pixel. Qt paints on none of their visuals but the
// grey-scale one (8-bit grey pictures), and a display's default visual is
// mostly a colour-mapped one, on which Qt has no picture format at all.
#pragma once

#include <string>
#include <vector>

namespace texmap {

// The arguments that make Qt's X11 platform use the display's grey-scale
// visual ("-visual" and its id), where the display named by DISPLAY has 8
// bits a pixel, a default visual other than grey-scale and a grey-scale
// visual of 256 entries; none elsewhere (another depth, no X display, a
// build without the X client library).
std::vector<std::string> GreyVisualArguments();

// From now on, every top-level window Qt makes on an 8-bit grey-scale
// visual gets one shared colour map whose entry i shows grey level i, as
// Qt's grey pictures mean it: a new colour map of that kind holds no
// colours. Does nothing where the platform is not X11.
void GiveGreyWindowsAGreyColourMap();

}  // namespace texmap
