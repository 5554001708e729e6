/*
 * Builds the title for a mode and decides whether a pass replaces the one before it, which depends
 * only on whether the fill stage was reached.
 */
#include "window_titles.h"

namespace texmap {

std::string ModeTitle(TRenderMode mode, int32_t spanLength) {
    const std::string prefix = "Perspective Texture Mapping Test: ";
    if (mode == rmAffine) return prefix + "AFFINE (LINEAR)";
    if (mode == rmPerspective) return prefix + "PERSPECTIVE (PERFECT)";
    // A span of 1 gets its own wording, avoiding "1 pixels".
    if (spanLength == 1) return prefix + "SUBDIVIDED (every pixel)";
    return prefix + "SUBDIVIDED (every " + std::to_string(spanLength) + " pixels)";
}

std::string TitleAfterPass(std::string_view before, bool reachedFill, TRenderMode mode, int32_t spanLength) {
    return reachedFill ? ModeTitle(mode, spanLength) : std::string(before);
}

}  // namespace texmap
