// The texture repeats a user can choose, along each side of the polygon:
// the window's slider and texmap-render's --repeat offer the same range.
#pragma once

#include <cstdint>

namespace texmap {

inline constexpr int32_t kMinRepeat = 1;
inline constexpr int32_t kMaxRepeat = 8;

}  // namespace texmap
