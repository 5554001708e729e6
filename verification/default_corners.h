// The corners the window starts with, the pass every check begins and ends
// with. (The window's fields hold the same numbers as texts; change both
// together.)
#pragma once

#include <cstdint>

namespace texmap::test {

inline constexpr int32_t kDefaultCorners[12] = {-80, 80, 5, 80, 80, 20, 80, -80, 20, -80, -80, 5};

}  // namespace texmap::test
