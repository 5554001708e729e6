#include "float_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bit_pattern.h"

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

constexpr uint64_t kForever = ~uint64_t{0};

// A stretch of additions that each add the same whole number of units
// 2^UnitExponent: after j of them, for every j <= Steps, the running value
// is exactly (First + j × Increment) × 2^UnitExponent. Steps is 0 when the
// next addition has to be made as a real one, kForever at a fixed point.
struct TUniformSteps {
    int64_t First;
    int64_t Increment;
    uint64_t Steps;
    int UnitExponent;

    float Value(uint64_t j) const {
        const double unit = BitCast<double>(static_cast<uint64_t>(UnitExponent + 1023) << 52);
        return static_cast<float>(static_cast<double>(First + static_cast<int64_t>(j) * Increment) * unit);
    }
};

bool SameBits(float a, float b) { return BitCast<uint32_t>(a) == BitCast<uint32_t>(b); }

// The uniform additions from x on, for a finite x and a finite step d > 0,
// read off the bit patterns (u = 2^unit, x = a u, the region's top = top u).
TUniformSteps UpwardSteps(float x, float d) {
    const uint32_t bits = BitCast<uint32_t>(x);
    const bool negative = bits >> 31;
    const int exponent = static_cast<int>((bits >> 23) & 0xff);
    const int64_t mantissa = bits & 0x7fffff;
    int unit;
    int64_t a, top;
    if (!negative && exponent >= 2) {  // x >= 2^-125
        unit = exponent - 150;
        a = mantissa | 0x800000;
        top = exponent == 254 ? (int64_t{1} << 24) - 1 : int64_t{1} << 24;  // the largest float, not 2^128
    } else if (exponent < 2 || (exponent == 2 && mantissa == 0)) {  // |x| <= 2^-125: spacing 2^-149
        unit = -149;
        a = bits & 0x7fffffff;
        if (negative) a = -a;
        top = int64_t{1} << 24;
    } else if (mantissa == 0) {  // x = -2^E: the finer spacing above it
        unit = exponent - 151;
        a = -(int64_t{1} << 24);
        top = -(int64_t{1} << 23);
    } else {
        unit = exponent - 150;
        a = -(mantissa | 0x800000);
        top = -(int64_t{1} << 23);
    }
    const TUniformSteps none{a, 0, 0, unit};

    // d / u = m + rest / 2^shift, from d's own significand and exponent.
    const uint32_t dBits = BitCast<uint32_t>(d);
    const int dExponent = static_cast<int>((dBits >> 23) & 0xff);
    const int64_t dSignificand = dExponent ? (dBits & 0x7fffff) | 0x800000 : dBits & 0x7fffff;
    const int shift = unit - (dExponent ? dExponent - 150 : -149);
    int64_t m, rest = 0, half = 0;
    if (shift <= 0) {
        // A step of 2^26 ulps or more leaves the region at once (it holds at most 2^25).
        if (-shift > 3 || (dSignificand << -shift) >= (int64_t{1} << 26)) return none;
        m = dSignificand << -shift;
    } else {
        if (shift > 25) return {a, 0, kForever, unit};  // below a quarter ulp: nothing changes any more
        m = dSignificand >> shift;
        rest = dSignificand & ((int64_t{1} << shift) - 1);
        half = int64_t{1} << (shift - 1);
    }
    const bool tie = half != 0 && rest == half;
    const int64_t c = tie ? m + (m & 1) : rest > half ? m + 1 : m;
    if (tie && (a & 1) != 0) return none;  // the first tie makes x / u even
    if (c == 0) return {a, 0, kForever, unit};  // at most half an ulp: nothing changes any more
    // Steps j = 0 .. t-1 need a + j c + d / u <= top.
    const int64_t room = top - a - (rest != 0 ? m + 1 : m);
    if (room < 0) return none;
    return {a, c, static_cast<uint64_t>(room / c) + 1, unit};
}

// The walk for a finite start and a finite step > 0.
float RepeatAddUpward(float x, float d, uint64_t count) {
    while (count > 0) {
        const TUniformSteps run = UpwardSteps(x, d);
        if (run.Steps == kForever) return x;
        if (run.Steps > 0) {
            const uint64_t t = std::min(run.Steps, count);
            x = run.Value(t);
            count -= t;
            // After all the uniform steps, the next addition's exact sum lies above the
            // region's top: it is the leaving step, taken below without asking again.
            if (t < run.Steps || count == 0) continue;
        }
        // The addition that leaves the region, a tie from an odd value or a large step.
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
