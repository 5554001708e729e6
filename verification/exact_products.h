// Which perspective estimates the renderer hands to the exact formula, for
// checks that count the pixels taking either way.
#pragma once

#include <cstdint>
#include <limits>

#include "texel_products.h"

namespace texmap::test {

// Whether the estimate p leaves the truncation to the exact formula: the
// value PerspectiveTexel falls back on.
inline bool NeedsExactProduct(double p) { return TruncatedEstimate(p) == std::numeric_limits<int64_t>::min(); }

}  // namespace texmap::test
