#include "soft_extended.h"

#include <limits>

namespace texmap {

namespace {

constexpr uint64_t kTopBit = uint64_t{1} << 63;
constexpr uint64_t kLow32 = 0xFFFFFFFF;

// The 128-bit product a * b as high * 2^64 + low, by schoolbook
// multiplication on 32-bit limbs a = a1 * 2^32 + a0, b = b1 * 2^32 + b0:
//  1. Each limb product is below 2^64.
//  2. middle = (a0 b0 >> 32) + low halves of a0 b1 and a1 b0 is below
//     3 * 2^32, so it cannot wrap; its low half is bits 32..63 of the
//     product, its high half a carry into bit 64.
//  3. high = a1 b1 + the high halves of a0 b1 and a1 b0 + that carry; the
//     product is below 2^128, so this sum cannot wrap either.
void MultiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
    const uint64_t a0 = a & kLow32, a1 = a >> 32;
    const uint64_t b0 = b & kLow32, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
    low = (middle << 32) | (p00 & kLow32);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The quotient and remainder of (high * 2^64 + low) / divisor, for a divisor
// with its top bit set and high < divisor (so the quotient fits in 64 bits).
// Long division in base 2^32 with the divisor as two digits d1 d0, one
// quotient digit per step; `partial` is the running remainder, below the
// divisor before and after each step, and the step divides
// partial * 2^32 + digit.
//  1. Estimate q = partial / d1, r = partial % d1, so q d1 + r = partial.
//     The true digit t satisfies t d1 2^32 <= t * divisor <= partial 2^32
//     + digit < (partial + 1) 2^32, so t <= q.
//  2. By 1, q * divisor = (partial - r) 2^32 + q d0, hence
//     q * divisor > partial 2^32 + digit  <=>  q d0 > r 2^32 + digit, and
//     the loop decreases q (keeping 1 true) exactly while q is too large:
//     it ends on t.
//  3. q <= 2^32 + 1 (partial < (d1 + 1) 2^32 and d1 >= 2^31) and d0 < 2^32,
//     so q d0 <= 2^64 - 1 cannot wrap. Once r >= 2^32, the identity in 2
//     gives q * divisor < partial 2^32, so q <= t and the loop is already
//     done: leaving there keeps r 2^32 from wrapping.
//  4. The new remainder partial 2^32 + digit - t * divisor is below the
//     divisor, so computing it modulo 2^64 gives it exactly.
uint64_t DivideWide(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& remainder) {
    const uint64_t d1 = divisor >> 32, d0 = divisor & kLow32;
    const uint64_t digits[2] = {low >> 32, low & kLow32};
    uint64_t partial = high;
    uint64_t quotient = 0;
    for (const uint64_t digit : digits) {
        uint64_t q = partial / d1;
        uint64_t r = partial % d1;
        while (q * d0 > ((r << 32) | digit)) {
            --q;
            r += d1;
            if (r > kLow32) break;
        }
        partial = ((partial << 32) | digit) - q * divisor;
        quotient = (quotient << 32) | q;
    }
    remainder = partial;
    return quotient;
}

// Rounds the magnitude m * 2^(e - 63) with m < 2^64 to a binary format with
// `precision` significand bits (hidden bit included) and normal exponents
// [minExponent, maxExponent]; returns the bits of the magnitude.
//  1. A normal result keeps the top `precision` bits of m: shift =
//     64 - precision bits are dropped. Below minExponent the format's
//     spacing stays 2^(minExponent - precision + 1), so each exponent step
//     down drops one more bit; past 64 dropped bits the value is below half
//     of that spacing and rounds to zero.
//  2. kept, rest and half = 2^(shift - 1) split m at the rounding
//     position; round up above half and on half with kept odd (ties to even).
//  3. The bits are (biased exponent - 1) << (precision - 1) plus the
//     rounded kept bits: the hidden bit adds the missing 1 to the exponent
//     field, a rounding carry to 2^precision moves to the next binade with
//     a zero fraction, and a subnormal (biased exponent 0) that rounds up to
//     2^(precision - 1) becomes the smallest normal. A carry out of the top
//     binade lands exactly on the infinity pattern, the overflow wanted.
template <int precision, int minExponent, int maxExponent>
uint64_t RoundMagnitude(uint64_t m, int32_t e) {
    constexpr int fractionBits = precision - 1;
    constexpr uint64_t infinity = static_cast<uint64_t>(maxExponent - minExponent + 2) << fractionBits;
    if (e > maxExponent) return infinity;
    int shift = 64 - precision;
    uint64_t base = static_cast<uint64_t>(static_cast<int64_t>(e) - minExponent);
    if (e < minExponent) {
        if (minExponent - e > precision) return 0;
        shift += minExponent - e;
        base = 0;
    }
    const uint64_t kept = shift == 64 ? 0 : m >> shift;
    const uint64_t rest = shift == 64 ? m : m & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    const uint64_t up = static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & kept);
    return (base << fractionBits) + kept + up;
}

}  // namespace

// high has its top bit set and (high, low) is the exact magnitude times
// 2^(63 - exponent), a 128-bit number with 64 fraction bits: low's top bit
// is the first bit below the 64 kept, the rest of low tells whether anything
// non-zero follows it. Callers that cannot hold every bit below low fold
// them into low's bit 0 ("sticky"), which changes neither of those facts.
//  1. Round up when low is above half, or exactly half with high odd.
//  2. A carry out of high leaves 2^64 = 2^63 * 2: significand 2^63, one more
//     in the exponent.
//  3. Only then is the exponent tested against the range, as on the x87,
//     whose overflow is decided on the rounded result.
TSoftExtended TSoftExtended::Rounded(bool negative, int32_t exponent, uint64_t high, uint64_t low) noexcept {
    // Without a branch, which random low bits would mispredict half the time.
    const uint64_t above = static_cast<uint64_t>(low > kTopBit);
    const uint64_t half = static_cast<uint64_t>(low == kTopBit);
    high += above | (half & high);
    if (high == 0) {
        high = kTopBit;
        ++exponent;
    }
    if (exponent > kMaxExponent) return Infinity(negative);
    if (exponent < kMinExponent) return Zero(negative);
    return TSoftExtended(TClass::Finite, negative, exponent, high);
}

TSoftExtended operator+(TSoftExtended a, TSoftExtended b) noexcept {
    using TClass = TSoftExtended::TClass;
    if (a.class_ != TClass::Finite || b.class_ != TClass::Finite) {
        if (a.class_ == TClass::NaN || b.class_ == TClass::NaN) return TSoftExtended::NaN();
        if (a.class_ == TClass::Infinite) {
            if (b.class_ == TClass::Infinite && b.negative_ != a.negative_) return TSoftExtended::NaN();
            return a;
        }
        if (b.class_ == TClass::Infinite) return b;
        // Round to nearest: a sum of zeros is -0 only when both are -0.
        if (a.class_ == TClass::Zero && b.class_ == TClass::Zero)
            return TSoftExtended::Zero(a.negative_ && b.negative_);
        return a.class_ == TClass::Zero ? b : a;
    }

    // 1. Order the operands so that |a| >= |b| (normalised: by exponent,
    //    then significand). The result takes a's sign unless it is zero.
    if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
        const TSoftExtended t = a;
        a = b;
        b = t;
    }
    // 2. Align b to a's exponent as a 128-bit number (bHigh, bLow) with 64
    //    fraction bits. Up to 64 places the shift is exact; beyond, the bits
    //    that fall off are folded into bit 0 of bLow, and past 127 places
    //    only that sticky bit is left (b is non-zero).
    const uint32_t distance = static_cast<uint32_t>(a.exponent_ - b.exponent_);
    const uint64_t m = b.significand_;
    uint64_t bHigh = 0, bLow = 0;
    if (distance == 0) {
        bHigh = m;
    } else if (distance < 64) {
        bHigh = m >> distance;
        bLow = m << (64 - distance);
    } else if (distance == 64) {
        bLow = m;
    } else if (distance < 128) {
        bLow = (m >> (distance - 64)) | ((m << (128 - distance)) != 0 ? 1 : 0);
    } else {
        bLow = 1;
    }

    int32_t exponent = a.exponent_;
    if (a.negative_ == b.negative_) {
        // 3. Same signs: add. A carry out of the high word makes a 65-bit
        //    sum; shift it right once and count one more in the exponent.
        //    A carry needs bHigh != 0, so distance < 64, where bLow =
        //    m << (64 - distance) has bit 0 clear: the shift loses nothing.
        uint64_t high = a.significand_ + bHigh;
        uint64_t low = bLow;
        if (high < bHigh) {
            low = (low >> 1) | (high << 63);
            high = (high >> 1) | kTopBit;
            ++exponent;
        }
        return TSoftExtended::Rounded(a.negative_, exponent, high, low);
    }

    // 4. Opposite signs: subtract the 128-bit numbers. An exact zero is +0.
    uint64_t low = 0 - bLow;
    uint64_t high = a.significand_ - bHigh - (bLow != 0 ? 1 : 0);
    if (high == 0 && low == 0) return TSoftExtended();
    // 5. Normalise. For distance 0 or 1 nothing was folded, so the
    //    difference is exact and may need any shift. For distance >= 2,
    //    b < 2^62 after alignment, so high >= 2^62 and the shift is at most 1.
    if (high == 0) {
        high = low;
        low = 0;
        exponent -= 64;
    }
    const int shift = std::countl_zero(high);
    if (shift != 0) {
        high = (high << shift) | (low >> (64 - shift));
        low <<= shift;
        exponent -= shift;
    }
    // 6. Why the folded bit rounds right. Let u be the weight of bit 0 of
    //    the aligned low words. When bits fell off, the exact aligned b lies
    //    strictly between two consecutive multiples of u and the folded b'
    //    is the odd one of them; so b and b' both lie strictly between the
    //    even multiples b' - u and b' + u. a is a multiple of 2^64 u, so
    //    a - b and a - b' (and likewise a + b and a + b' in step 3) lie in
    //    one open interval between consecutive even multiples of u. Every
    //    rounding point (representable value, halfway point, power of two
    //    where the normalising shift changes) is a multiple of 2^62 u, even
    //    after the shift of step 5, so none separates the two: both round
    //    alike.
    return TSoftExtended::Rounded(a.negative_, exponent, high, low);
}

TSoftExtended operator-(TSoftExtended a, TSoftExtended b) noexcept { return a + -b; }

TSoftExtended operator*(TSoftExtended a, TSoftExtended b) noexcept {
    using TClass = TSoftExtended::TClass;
    const bool negative = a.negative_ != b.negative_;
    if (a.class_ != TClass::Finite || b.class_ != TClass::Finite) {
        if (a.class_ == TClass::NaN || b.class_ == TClass::NaN) return TSoftExtended::NaN();
        if (a.class_ == TClass::Infinite || b.class_ == TClass::Infinite) {
            if (a.class_ == TClass::Zero || b.class_ == TClass::Zero) return TSoftExtended::NaN();
            return TSoftExtended::Infinity(negative);
        }
        return TSoftExtended::Zero(negative);
    }
    // 1. The product of the significands is exact in 128 bits and lies in
    //    [2^126, 2^128): the value is (high, low) * 2^(ea + eb - 126).
    // 2. With bit 127 set, high is already normalised and the value is
    //    (high + low / 2^64) * 2^(ea + eb + 1 - 63). Otherwise shift left
    //    once (bit 126 is set) for exponent ea + eb. Nothing is lost, so the
    //    rounding is of the exact product.
    uint64_t high = 0, low = 0;
    MultiplyWide(a.significand_, b.significand_, high, low);
    const uint32_t top = static_cast<uint32_t>(high >> 63);
    const int32_t exponent = a.exponent_ + b.exponent_ + static_cast<int32_t>(top);
    high = (high << (1 - top)) | ((low >> 63) & (1 - top));
    low <<= 1 - top;
    return TSoftExtended::Rounded(negative, exponent, high, low);
}

TSoftExtended operator/(TSoftExtended a, TSoftExtended b) noexcept {
    using TClass = TSoftExtended::TClass;
    const bool negative = a.negative_ != b.negative_;
    if (a.class_ != TClass::Finite || b.class_ != TClass::Finite) {
        if (a.class_ == TClass::NaN || b.class_ == TClass::NaN) return TSoftExtended::NaN();
        if (a.class_ == TClass::Infinite) {
            if (b.class_ == TClass::Infinite) return TSoftExtended::NaN();
            return TSoftExtended::Infinity(negative);
        }
        if (b.class_ == TClass::Infinite) return TSoftExtended::Zero(negative);
        if (b.class_ == TClass::Zero) {
            if (a.class_ == TClass::Zero) return TSoftExtended::NaN();
            return TSoftExtended::Infinity(negative);
        }
        return TSoftExtended::Zero(negative);
    }
    // 1. ma / mb lies in (1/2, 2). If ma >= mb, divide ma * 2^63 by mb: the
    //    quotient q is in [2^63, 2^64) and the value q * 2^(ea - eb - 63).
    //    Otherwise divide ma * 2^64, also giving q in [2^63, 2^64), with one
    //    less in the exponent. In both cases the dividend's high word is
    //    below mb, as DivideWide needs.
    // 2. The remainder r < mb decides the rounding: the fraction r / mb is
    //    above, at or below one half as r compares with mb - r, and is zero
    //    only when r is. Pass Rounded a low word with the same standing:
    //    just above half, half, just above zero, or zero. (A quotient of two
    //    64-bit significands never lies exactly halfway, since that needs 65
    //    significant bits in an odd factor of ma, but nothing relies on it.)
    int32_t exponent = a.exponent_ - b.exponent_;
    uint64_t high = 0, low = 0;
    if (a.significand_ >= b.significand_) {
        high = a.significand_ >> 1;
        low = a.significand_ << 63;
    } else {
        high = a.significand_;
        --exponent;
    }
    uint64_t remainder = 0;
    const uint64_t quotient = DivideWide(high, low, b.significand_, remainder);
    const uint64_t complement = b.significand_ - remainder;
    const uint64_t fraction = remainder == 0               ? 0
                              : remainder > complement   ? kTopBit + 1
                              : remainder == complement  ? kTopBit
                                                         : 1;
    return TSoftExtended::Rounded(negative, exponent, quotient, fraction);
}

TSoftExtended::operator float() const noexcept {
    const uint32_t sign = negative_ ? uint32_t{1} << 31 : 0;
    switch (class_) {
    case TClass::Zero: return BitCast<float>(sign);
    case TClass::Infinite: return BitCast<float>(sign | 0x7F800000);
    case TClass::NaN: return BitCast<float>(sign | 0x7FC00000);
    case TClass::Finite: break;
    }
    const uint64_t magnitude = RoundMagnitude<24, -126, 127>(significand_, exponent_);
    return BitCast<float>(sign | static_cast<uint32_t>(magnitude));
}

TSoftExtended::operator double() const noexcept {
    const uint64_t sign = negative_ ? kTopBit : 0;
    switch (class_) {
    case TClass::Zero: return BitCast<double>(sign);
    case TClass::Infinite: return BitCast<double>(sign | 0x7FF0000000000000);
    case TClass::NaN: return BitCast<double>(sign | 0x7FF8000000000000);
    case TClass::Finite: break;
    }
    return BitCast<double>(sign | RoundMagnitude<53, -1022, 1023>(significand_, exponent_));
}

// 1. |value| < 1 (exponent below 0) truncates to 0.
// 2. For exponent 0 .. 31, t = m >> (63 - e) is the magnitude truncated
//    toward zero, since the dropped bits are the fraction.
// 3. A positive value is below 2^31 exactly when t <= 2^31 - 1; a negative
//    one is above -2^31 - 1 exactly when |value| < 2^31 + 1, i.e. t <= 2^31.
//    An exponent of 32 or more is out of range either way.
TSoftExtended::operator int32_t() const noexcept {
    constexpr int32_t outside = std::numeric_limits<int32_t>::min();
    if (class_ == TClass::Zero) return 0;
    if (class_ != TClass::Finite) return outside;
    if (exponent_ < 0) return 0;
    if (exponent_ > 31) return outside;
    const uint64_t truncated = significand_ >> (63 - exponent_);
    const uint64_t limit = negative_ ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (truncated > limit) return outside;
    return static_cast<int32_t>(negative_ ? -static_cast<int64_t>(truncated) : static_cast<int64_t>(truncated));
}

}  // namespace texmap
