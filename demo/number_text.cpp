#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace texmap {
namespace {

// A non-negative integer of up to 256 bits, enough for every quantity below:
// they stay under 2^160 (the smallest floats' scale s is 2^151, the value r
// is scaled up to meet it, and a step works with 20 r at most).
class TWide {
public:
    explicit TWide(uint64_t value = 0) : limbs_{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)} {}

    TWide& operator*=(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            const uint64_t product = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        return *this;
    }
    TWide& operator+=(const TWide& other) {
        uint64_t carry = 0;
        for (std::size_t i = 0; i < kLimbs; ++i) {
            const uint64_t sum = uint64_t{limbs_[i]} + other.limbs_[i] + carry;
            limbs_[i] = static_cast<uint32_t>(sum);
            carry = sum >> 32;
        }
        return *this;
    }
    // Only where other <= *this.
    TWide& operator-=(const TWide& other) {
        uint64_t borrow = 0;
        for (std::size_t i = 0; i < kLimbs; ++i) {
            const uint64_t difference = uint64_t{limbs_[i]} - other.limbs_[i] - borrow;
            limbs_[i] = static_cast<uint32_t>(difference);
            borrow = difference >> 63;
        }
        return *this;
    }
    // Times 2^shift.
    TWide& ShiftLeft(int shift) {
        for (; shift > 0; --shift) *this *= 2;
        return *this;
    }
    friend int Compare(const TWide& a, const TWide& b) {
        for (std::size_t i = kLimbs; i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }
    friend TWide operator+(TWide a, const TWide& b) { return a += b; }

private:
    static constexpr std::size_t kLimbs = 8;
    std::array<uint32_t, kLimbs> limbs_{};
};

// The shortest digits and the decimal exponent of the first of them, for a
// finite float above 0 given as significand × 2^exponent.
struct TDigits {
    std::string digits;
    int exponent = 0;  // the value is 0.d1d2… × 10^(exponent + 1)
};

// Steele and White's free-format digits, as Burger and Dybvig put them
// ("Printing floating-point numbers quickly and accurately", 1996), in exact
// integers: value = r / s, and the decimals that read back as the float are
// those strictly inside (r - mMinus, r + mPlus) / s, or also on its ends when
// the significand is even (reading rounds a tie to the even significand).
// Each step takes the next digit of the value; it stops at the first length
// where the value cut there, or cut and raised by one in the last digit, lies
// inside, and takes the nearer of those that do. So the digits are the fewest
// that read back and, of those as few, the nearest to the value: what
// std::to_chars writes. Two that do are never equally near for a float
// (where both lie inside, the interval is at least one unit of the last
// digit wide, so the float would be a half unit, which needs a factor 5 in
// the denominator); the even digit is taken if they ever were.
TDigits ShortestDigits(uint32_t significand, int exponent, bool narrowBelow) {
    const bool endsInside = significand % 2 == 0;
    // Twice (four times, where the interval below is half as wide) the
    // value, so the interval's ends are whole numbers too.
    const int scale = narrowBelow ? 2 : 1;
    TWide r(uint64_t{significand} << scale), s(uint64_t{1} << scale), mPlus(narrowBelow ? 2 : 1), mMinus(1);
    if (exponent >= 0) {
        r.ShiftLeft(exponent);
        mPlus.ShiftLeft(exponent);
        mMinus.ShiftLeft(exponent);
    } else {
        s.ShiftLeft(-exponent);
    }
    // k: the least with the interval's top below 10^k (or at it, when the
    // top lies outside), so the digits start just below 10^k.
    int k = 0;
    const auto topAtOrAbove = [&](const TWide& top, const TWide& limit) {
        const int order = Compare(top, limit);
        return endsInside ? order >= 0 : order > 0;
    };
    while (topAtOrAbove(r + mPlus, s)) {
        s *= 10;
        ++k;
    }
    for (;;) {
        TWide top = r + mPlus;
        top *= 10;
        if (topAtOrAbove(top, s)) break;
        r *= 10;
        mPlus *= 10;
        mMinus *= 10;
        --k;
    }
    TDigits result;
    result.exponent = k - 1;
    for (;;) {
        r *= 10;
        mPlus *= 10;
        mMinus *= 10;
        int digit = 0;
        while (Compare(r, s) >= 0) {
            r -= s;
            ++digit;
        }
        const int low = Compare(r, mMinus);
        const bool cutInside = endsInside ? low <= 0 : low < 0;
        const bool raisedInside = topAtOrAbove(r + mPlus, s);
        if (!cutInside && !raisedInside) {
            result.digits += static_cast<char>('0' + digit);
            continue;
        }
        if (cutInside && raisedInside) {
            const int half = Compare(r + r, s);
            if (half > 0 || (half == 0 && digit % 2 == 1)) ++digit;
        } else if (raisedInside) {
            ++digit;
        }
        result.digits += static_cast<char>('0' + digit);
        return result;
    }
}

}  // namespace

void AppendInteger(std::string& out, long long value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void AppendHex(std::string& out, unsigned long value, int digits, THexCase hexCase) {
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(digits - (end - buffer), 0)), '0');
    for (const char* p = buffer; p < end; ++p)
        out += hexCase == THexCase::upper && *p >= 'a' ? static_cast<char>(*p - 'a' + 'A') : *p;
}

void AppendShortestWithoutToChars(std::string& out, float value) {
    uint32_t bits;  // std::bit_cast, which WebAssembly's library lacks
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t fraction = bits & 0x7FFFFF;
    const int biased = static_cast<int>(bits >> 23 & 0xFF);
    if (biased == 0xFF) {
        out += fraction != 0 ? "nan" : bits >> 31 ? "-inf" : "inf";
        return;
    }
    if (bits >> 31) out += '-';
    if (biased == 0 && fraction == 0) {
        out += '0';
        return;
    }
    // value = significand × 2^exponent; below the smallest normal exponent
    // the float has no hidden bit.
    const uint32_t significand = biased == 0 ? fraction : fraction | 0x800000;
    const int exponent = (biased == 0 ? 1 : biased) - 150;
    // At a power of two the float below is nearer than the float above,
    // except at the smallest normal one, whose neighbour below is as far.
    const bool narrowBelow = fraction == 0 && biased > 1;
    const TDigits shortest = ShortestDigits(significand, exponent, narrowBelow);
    const std::string& digits = shortest.digits;
    const int n = static_cast<int>(digits.size());
    const int e = shortest.exponent;

    // Scientific: d.ddde±XX, at least two digits of exponent.
    std::string sci(digits, 0, 1);
    if (n > 1) sci.append(1, '.').append(digits, 1, std::string::npos);
    sci += e < 0 ? "e-" : "e+";
    if (std::abs(e) < 10) sci += '0';
    AppendInteger(sci, std::abs(e));

    // Fixed, of which to_chars takes the shorter, fixed on a tie.
    std::string fixed;
    if (e >= n - 1) {
        // A whole number, and then the float is one (an interval narrower
        // than one holds a whole number only where the float is it):
        // to_chars writes its exact value, the nearest of the texts as
        // short. Beyond 2^64 that has at least 20 digits, more than any
        // scientific text of a float (at most 13).
        if (exponent > 64 - 24) {
            out += sci;
            return;
        }
        const uint64_t whole = exponent >= 0 ? uint64_t{significand} << exponent : significand >> -exponent;
        char buffer[24];
        fixed.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, whole).ptr);
    } else if (e >= 0) {
        const std::size_t point = static_cast<std::size_t>(e) + 1;
        fixed.append(digits, 0, point).append(1, '.').append(digits, point, std::string::npos);
    } else {
        fixed.append("0.").append(static_cast<std::size_t>(-e - 1), '0').append(digits);
    }
    out += sci.size() < fixed.size() ? sci : fixed;
}

void AppendShortest(std::string& out, float value) {
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
#else
    AppendShortestWithoutToChars(out, value);
#endif
}

std::string ShortestText(float value) {
    std::string text;
    AppendShortest(text, value);
    return text;
}

}  // namespace texmap
