// Bit-level comparison of TSoftExtended with long double where that is the
// x87 extended format, shared by its tests and its fuzz target.
#pragma once

#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bit_pattern.h"
#include "soft_extended.h"

namespace texmap::test {

inline bool IsNanBits(uint32_t bits) { return (bits & 0x7FFFFFFF) > 0x7F800000; }
inline bool IsNanBits(uint64_t bits) { return (bits & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000; }

inline std::string Describe(TSoftExtended x) {
    const char sign = x.IsNegative() ? '-' : '+';
    switch (x.Class()) {
    case TSoftExtended::TClass::Zero: return std::string(1, sign) + "0";
    case TSoftExtended::TClass::Infinite: return std::string(1, sign) + "inf";
    case TSoftExtended::TClass::NaN: return "NaN";
    case TSoftExtended::TClass::Finite: break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%c0x%016" PRIx64 " e%+" PRId32, sign, x.Significand(), x.Exponent());
    return text;
}

// The same value to the last bit; any two NaNs are the same.
inline bool Same(TSoftExtended a, TSoftExtended b) {
    if (a.Class() != b.Class()) return false;
    if (a.Class() == TSoftExtended::TClass::NaN) return true;
    return a.IsNegative() == b.IsNegative() && a.Exponent() == b.Exponent() && a.Significand() == b.Significand();
}

// The range test callers make before truncating.
inline bool TruncatesIntoInt32(TSoftExtended x) {
    return x > TSoftExtended(int64_t{-2147483649}) && x < TSoftExtended(int64_t{2147483648});
}

#if LDBL_MANT_DIG == 64

struct TX87Bits {
    uint64_t significand;
    uint16_t signAndExponent;
};

inline TX87Bits X87Bits(long double x) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &x, sizeof x);
    TX87Bits bits{};
    std::memcpy(&bits.significand, bytes, sizeof bits.significand);
    std::memcpy(&bits.signAndExponent, bytes + 8, sizeof bits.signAndExponent);
    return bits;
}

inline long double ToX87(TSoftExtended x) {
    constexpr uint64_t top = uint64_t{1} << 63;
    TX87Bits bits{0, static_cast<uint16_t>(x.IsNegative() ? 0x8000 : 0)};
    switch (x.Class()) {
    case TSoftExtended::TClass::Zero: break;
    case TSoftExtended::TClass::Infinite:
        bits = {top, static_cast<uint16_t>(bits.signAndExponent | 0x7FFF)};
        break;
    case TSoftExtended::TClass::NaN: bits = {top | top >> 1, 0x7FFF}; break;
    case TSoftExtended::TClass::Finite:
        bits.significand = x.Significand();
        bits.signAndExponent = static_cast<uint16_t>(bits.signAndExponent | (x.Exponent() + 16383));
        break;
    }
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &bits.significand, sizeof bits.significand);
    std::memcpy(bytes + 8, &bits.signAndExponent, sizeof bits.signAndExponent);
    long double value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The x87 results TSoftExtended promises to match: zeros, infinities, NaNs
// and normal values above the smallest normal (the x87's subnormals and its
// rounding up into 2^-16382 are left out).
inline bool Promised(long double x) {
    const TX87Bits bits = X87Bits(x);
    const uint32_t field = bits.signAndExponent & 0x7FFF;
    if (field == 0x7FFF) return true;
    if (field == 0) return bits.significand == 0;
    return !(field == 1 && bits.significand == uint64_t{1} << 63);
}

// A promised x87 value in TSoftExtended's terms.
inline TSoftExtended FromX87(long double x) {
    const TX87Bits bits = X87Bits(x);
    const bool negative = (bits.signAndExponent & 0x8000) != 0;
    const int32_t field = bits.signAndExponent & 0x7FFF;
    if (field == 0x7FFF) return bits.significand << 1 == 0 ? TSoftExtended::Infinity(negative) : TSoftExtended::NaN();
    if (bits.significand == 0) return TSoftExtended::Zero(negative);
    return TSoftExtended::FromParts(negative, field - 16383, bits.significand);
}

inline std::string DescribeX87(long double x) {
    const TX87Bits bits = X87Bits(x);
    char text[64];
    std::snprintf(text, sizeof text, "x87 %04x:%016" PRIx64, bits.signAndExponent, bits.significand);
    return text;
}

// How soft differs from the x87's promised value x87: in its bits, or in
// its rounding to float or double, its int32 range test or its truncation.
// Empty when they agree.
inline std::string DifferenceFromX87(TSoftExtended soft, long double x87) {
    if (!Same(soft, FromX87(x87))) return "value " + Describe(soft) + ", " + DescribeX87(x87);
    const uint32_t softFloat = BitCast<uint32_t>(static_cast<float>(soft));
    const uint32_t x87Float = BitCast<uint32_t>(static_cast<float>(x87));
    if (softFloat != x87Float && !(IsNanBits(softFloat) && IsNanBits(x87Float)))
        return "to float " + std::to_string(softFloat) + ", x87 " + std::to_string(x87Float);
    const uint64_t softDouble = BitCast<uint64_t>(static_cast<double>(soft));
    const uint64_t x87Double = BitCast<uint64_t>(static_cast<double>(x87));
    if (softDouble != x87Double && !(IsNanBits(softDouble) && IsNanBits(x87Double)))
        return "to double " + std::to_string(softDouble) + ", x87 " + std::to_string(x87Double);
    const bool inRange = x87 > -2147483649.0L && x87 < 2147483648.0L;
    if (TruncatesIntoInt32(soft) != inRange) return "int32 range test";
    const int32_t truncated = inRange ? static_cast<int32_t>(x87) : INT32_MIN;
    if (static_cast<int32_t>(soft) != truncated) return "to int32 " + std::to_string(static_cast<int32_t>(soft));
    return {};
}

// The six comparisons of a and b against those of their x87 values.
inline std::string ComparisonDifference(TSoftExtended a, TSoftExtended b, long double x87A, long double x87B) {
    const bool soft[] = {a == b, a != b, a < b, a <= b, a > b, a >= b};
    const bool x87[] = {x87A == x87B, x87A != x87B, x87A < x87B, x87A <= x87B, x87A > x87B, x87A >= x87B};
    const char* names[] = {"==", "!=", "<", "<=", ">", ">="};
    for (int i = 0; i < 6; ++i)
        if (soft[i] != x87[i]) return std::string(names[i]) + (soft[i] ? " holds, not on the x87" : " fails");
    return {};
}

#endif

}  // namespace texmap::test
