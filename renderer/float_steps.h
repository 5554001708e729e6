// Running sums stepped many times: the value a float reaches after a number
// of rounded additions of the same step, without making them one by one
// where that is not needed.
#pragma once

#include <cmath>
#include <cstdint>

namespace texmap {

// The float that `count` additions `value = value + step` give, each sum
// rounded to nearest (ties to even), starting from `start`. Bit for bit the
// result of the plain loop, infinities included (an overflowing sum gives an
// infinity, which further additions of a finite step keep).
float RepeatAdd(float start, float step, uint64_t count);

// Whether `steps` rounded additions of `step` keep |value| strictly below
// `bound` all the way (a cheap sufficient test, for up to 2^14 steps). A rounded
// sum is within 2^-24 of the exact one's magnitude (sums among subnormals
// are exact), so after k additions |value| <= (|start| + k |step|) (1 + 2^-24)^k,
// and for k <= 2^14 that factor is below 1.001; the double arithmetic here is off by
// far less than the rest of that margin.
inline bool StaysBelow(float start, float step, uint64_t steps, double bound) {
    if (steps > (uint64_t{1} << 14)) return false;
    return (std::fabs(double{start}) + static_cast<double>(steps) * std::fabs(double{step})) * 1.001 < bound;
}

}  // namespace texmap
