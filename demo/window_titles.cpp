#include "window_titles.h"

namespace texmap {

std::string_view ModeTitle(TRenderMode mode) {
    return mode == rmAffine ? "Perspective Texture Mapping Test: AFFINE (LINEAR)"
                            : "Perspective Texture Mapping Test: PERSPECTIVE (PERFECT)";
}

std::string_view TitleAfterPass(std::string_view before, bool reachedFill, TRenderMode mode) {
    return reachedFill ? ModeTitle(mode) : before;
}

}  // namespace texmap
