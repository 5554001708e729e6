#include "float_steps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// Why the shortcut gives the loop's float.
//
// Take step > 0 (a negative step is the mirror image: rounding to nearest,
// ties to even, commutes with negation; only the sign of an exact zero sum
// differs, and that sum is +0 either way). The values never decrease. Split
// the line into regions of constant spacing u, seen from a value moving up:
//   x >= 2^-125:          [2^E, 2^(E+1)],  u = 2^(E-23), E = exponent of x;
//   |x| <= 2^-125, x < 2^-125:
//                         [-2^-125, 2^-125], u = 2^-149 (subnormals and the
//                         lowest normal binade have the same spacing);
//   x < -2^-125:          [-2^(E+1), -2^E], u = 2^(E-23), |x| in (2^E, 2^(E+1)]
//                         (a power of two belongs to the finer region above it).
// Every multiple of u in a region is a float and no other float lies in it,
// and the last bit of a float's significand is the parity of x / u. So while
// the exact sum x + d stays at or below the region's top H, the rounded sum is
// x / u + d / u rounded to an integer (ties to the even integer), times u.
// With d / u = m + f: the step adds m ulps if f < 1/2, m + 1 if f > 1/2, and
// for f = 1/2 the even one of m and m + 1 once x / u is even (the first tie
// makes it even, and an even increment keeps it so). A constant increment c
// makes a + k c after k steps, so the number of steps whose exact sum stays
// within the region is one integer division; the step that leaves the region
// is taken as a real addition. c = 0 is a fixed point. Regions are visited in
// increasing order and at most three times each (tie, jump, leaving step);
// only those where 2^-26 < u / d < 2 take more than one addition, so the cost
// follows the binades passed, not the count. In the top binade H is the
// largest float, so a jump never produces an infinity; the leaving step does.

namespace texmap {

namespace {

constexpr float kZeroRegionTop = 0x1p-125f;

struct TRegion {
    int unitExponent;  // u = 2^unitExponent
    int64_t top;       // H / u
};

TRegion UpwardRegion(float x) {
    if (x >= kZeroRegionTop) {
        const int e = std::ilogb(x);
        return {e - 23, e == 127 ? (int64_t{1} << 24) - 1 : int64_t{1} << 24};
    }
    if (x >= -kZeroRegionTop) return {-149, int64_t{1} << 24};
    int e = std::ilogb(x);
    if ((std::bit_cast<uint32_t>(x) & 0x7fffffu) == 0) --e;  // -2^E lies in the region above
    return {e - 23, -(int64_t{1} << 23)};
}

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The walk for a finite start and a finite step > 0.
float RepeatAddUpward(float x, float d, uint64_t count) {
    while (count > 0) {
        const TRegion region = UpwardRegion(x);
        const double delta = std::ldexp(double{d}, -region.unitExponent);  // d / u, exact
        // A step of 2^26 ulps or more leaves the region at once (it holds at most 2^25).
        if (delta < 0x1p26) {
            const int64_t a = static_cast<int64_t>(std::ldexp(double{x}, -region.unitExponent));  // exact
            const int64_t m = static_cast<int64_t>(delta);
            const double f = delta - static_cast<double>(m);  // exact
            const int64_t c = f < 0.5 ? m : f > 0.5 ? m + 1 : m + (m & 1);
            const bool steady = f != 0.5 || (a & 1) == 0;
            if (steady) {
                if (c == 0) return x;  // below half an ulp: nothing changes any more
                // Steps j = 0 .. t-1 need a + j c + delta <= top.
                const int64_t room = region.top - a - (f > 0 ? m + 1 : m);
                if (room >= 0) {
                    const uint64_t t = std::min<uint64_t>(static_cast<uint64_t>(room / c) + 1, count);
                    x = static_cast<float>(std::ldexp(static_cast<double>(a + static_cast<int64_t>(t) * c),
                                                      region.unitExponent));  // exact: a multiple of u in the region
                    count -= t;
                    continue;
                }
            }
        }
        const float next = x + d;
        --count;
        if (SameBits(next, x)) return x;
        x = next;
        if (std::isinf(x)) return x;  // an infinity plus a finite step stays itself
    }
    return x;
}

}  // namespace

float RepeatAdd(float start, float step, uint64_t count) {
    if (count == 0) return start;
    if (!std::isfinite(start) || !std::isfinite(step) || step == 0) {
        // Infinities, NaNs and zero steps settle after at most two additions.
        float value = start;
        for (uint64_t i = 0; i < std::min<uint64_t>(count, 3); ++i) value += step;
        return value;
    }
    const float result = step > 0 ? RepeatAddUpward(start, step, count) : -RepeatAddUpward(-start, -step, count);
    // A zero reached by additions is an exact cancellation, which rounds to +0.
    return result == 0 ? 0.0f : result;
}

}  // namespace texmap
