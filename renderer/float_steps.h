// Running sums stepped many times: the value a float reaches after a number
// of rounded additions of the same step, without making them one by one
// where that is not needed.
#pragma once

#include <cstdint>

namespace texmap {

// The float that `count` additions `value = value + step` give, each sum
// rounded to nearest (ties to even), starting from `start`. Bit for bit the
// result of the plain loop, infinities included (an overflowing sum gives an
// infinity, which further additions of a finite step keep).
float RepeatAdd(float start, float step, uint64_t count);

}  // namespace texmap
