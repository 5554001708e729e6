// The corners the window starts with, the pass every check begins and ends
// with: the demonstration's own defaults, under the name the checks use.
#pragma once

#include "demo_defaults.h"

namespace texmap::test {

using texmap::kDefaultCorners;

}  // namespace texmap::test
