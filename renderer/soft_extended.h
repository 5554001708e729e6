// A real with a 64-bit significand, computed with integer arithmetic only.
//
// TSoftExtended gives, operation by operation, the value of the x87 at 64-bit
// precision control with round to nearest even: each of + - * / is the exact
// result rounded once to 64 significant bits. Conversions from int32, int64,
// float and double are exact; conversions to float and double round the
// stored value once; truncation to int32 is exact. Nothing here reads or
// depends on the floating-point environment.
#pragma once

#include <bit>
#include <cstdint>

#include "bit_pattern.h"

namespace texmap {

class TSoftExtended {
public:
    enum class TClass : uint8_t { Finite = 0, Zero = 1, Infinite = 2, NaN = 3 };

    // Representation: a sign, a class, and for finite non-zero values a
    // significand m with its top bit set and an exponent e, the value being
    // m * 2^(e - 63), so 2^e <= |value| < 2^(e + 1). Zeros and infinities keep
    // their sign; a NaN carries no payload.
    //
    // Exponent range: results whose exponent after rounding exceeds
    // kMaxExponent become infinite, as they do on the x87; results below
    // kMinExponent become zero of their sign, where the x87 would go on
    // with subnormals. The bounds are the x87's normal range, which keeps
    // every exponent sum and difference the operations form far inside
    // int32_t, however long a chain of operations runs. Nothing the
    // renderer forms comes near them: its values are floats, 32- and 64-bit
    // integers, their sums, products and quotients, and 127 times a
    // quotient, all between about 2^-300 and 2^300 in magnitude. So from
    // the same operands each result equals the x87's whenever the x87's
    // result is zero, infinite, NaN or of magnitude above 2^-16382; below
    // that (the x87's subnormals and its rounding up into its smallest
    // normal) the two are not promised to agree.
    static constexpr int32_t kMaxExponent = 16383;
    static constexpr int32_t kMinExponent = -16382;

    constexpr TSoftExtended() noexcept = default;  // +0

    constexpr TSoftExtended(int32_t value) noexcept : TSoftExtended(static_cast<int64_t>(value)) {}

    constexpr TSoftExtended(int64_t value) noexcept {
        if (value == 0) return;
        negative_ = value < 0;
        // Unsigned negation: |INT64_MIN| = 2^63 fits.
        const uint64_t magnitude = negative_ ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        const int shift = std::countl_zero(magnitude);
        significand_ = magnitude << shift;
        exponent_ = 63 - shift;
        class_ = TClass::Finite;
    }

    TSoftExtended(float value) noexcept : TSoftExtended(FromBinary<23, 8>(BitCast<uint32_t>(value))) {}
    TSoftExtended(double value) noexcept : TSoftExtended(FromBinary<52, 11>(BitCast<uint64_t>(value))) {}

    // A finite value m * 2^(exponent - 63) from any significand (zero gives
    // a zero of the sign), normalised and held to the exponent range. Exact
    // inside the range.
    static constexpr TSoftExtended FromParts(bool negative, int32_t exponent, uint64_t significand) noexcept {
        if (significand == 0) return Zero(negative);
        const int shift = std::countl_zero(significand);
        const int64_t normalised = static_cast<int64_t>(exponent) - shift;
        if (normalised > kMaxExponent) return Infinity(negative);
        if (normalised < kMinExponent) return Zero(negative);
        return TSoftExtended(TClass::Finite, negative, static_cast<int32_t>(normalised), significand << shift);
    }
    static constexpr TSoftExtended Zero(bool negative) noexcept {
        return TSoftExtended(TClass::Zero, negative, 0, 0);
    }
    static constexpr TSoftExtended Infinity(bool negative) noexcept {
        return TSoftExtended(TClass::Infinite, negative, 0, 0);
    }
    static constexpr TSoftExtended NaN() noexcept { return TSoftExtended(TClass::NaN, false, 0, 0); }

    constexpr TClass Class() const noexcept { return class_; }
    constexpr bool IsNegative() const noexcept { return negative_; }
    // Both 0 unless the value is finite and non-zero.
    constexpr int32_t Exponent() const noexcept { return exponent_; }
    constexpr uint64_t Significand() const noexcept { return significand_; }

    explicit operator float() const noexcept;
    explicit operator double() const noexcept;
    // Truncation toward zero. The value must lie strictly inside
    // (-2^31 - 1, 2^31); outside it, and for NaN, the result is INT32_MIN.
    explicit operator int32_t() const noexcept;

    friend constexpr TSoftExtended operator-(TSoftExtended a) noexcept {
        a.negative_ = !a.negative_;
        return a;
    }
    friend TSoftExtended operator+(TSoftExtended a, TSoftExtended b) noexcept;
    friend TSoftExtended operator-(TSoftExtended a, TSoftExtended b) noexcept;
    friend TSoftExtended operator*(TSoftExtended a, TSoftExtended b) noexcept;
    friend TSoftExtended operator/(TSoftExtended a, TSoftExtended b) noexcept;

    friend constexpr bool operator==(TSoftExtended a, TSoftExtended b) noexcept { return Order(a, b) == 0; }
    friend constexpr bool operator!=(TSoftExtended a, TSoftExtended b) noexcept { return Order(a, b) != 0; }
    friend constexpr bool operator<(TSoftExtended a, TSoftExtended b) noexcept { return Order(a, b) == -1; }
    friend constexpr bool operator<=(TSoftExtended a, TSoftExtended b) noexcept {
        const int order = Order(a, b);
        return order == -1 || order == 0;
    }
    friend constexpr bool operator>(TSoftExtended a, TSoftExtended b) noexcept { return Order(a, b) == 1; }
    friend constexpr bool operator>=(TSoftExtended a, TSoftExtended b) noexcept {
        const int order = Order(a, b);
        return order == 1 || order == 0;
    }

private:
    // The exact value of an IEEE binary format's bit pattern, with
    // fractionBits stored fraction bits and exponentBits exponent bits
    // (float: 23 and 8, double: 52 and 11); bias = 2^(exponentBits - 1) - 1.
    //  1. A normal value is (2^f + fraction) * 2^(field - bias - f): the
    //     significand, hidden bit on top, shifted up to bit 63, and exponent
    //     field - bias.
    //  2. A subnormal is fraction * 2^(1 - bias - f). With s leading zeros
    //     in 64 bits, m = fraction << s and e - 63 = 1 - bias - f - s.
    template <int fractionBits, int exponentBits>
    static constexpr TSoftExtended FromBinary(uint64_t bits) noexcept {
        constexpr int32_t bias = (int32_t{1} << (exponentBits - 1)) - 1;
        constexpr uint64_t maxField = (uint64_t{1} << exponentBits) - 1;
        const uint64_t field = (bits >> fractionBits) & maxField;
        const uint64_t fraction = bits & ((uint64_t{1} << fractionBits) - 1);
        const bool negative = ((bits >> (fractionBits + exponentBits)) & 1) != 0;
        if (field == maxField) return TSoftExtended(fraction != 0 ? TClass::NaN : TClass::Infinite, negative, 0, 0);
        if (field != 0)
            return TSoftExtended(TClass::Finite, negative, static_cast<int32_t>(field) - bias,
                                 (fraction | uint64_t{1} << fractionBits) << (63 - fractionBits));
        if (fraction == 0) return Zero(negative);
        const int shift = std::countl_zero(fraction);
        return TSoftExtended(TClass::Finite, negative, 64 - bias - fractionBits - shift, fraction << shift);
    }

    constexpr TSoftExtended(TClass kind, bool negative, int32_t exponent, uint64_t significand) noexcept
        : significand_(significand), exponent_(exponent), negative_(negative), class_(kind) {}

    // -1, 0 or 1 as a < b, a == b or a > b; 2 when either is NaN. Zeros of
    // either sign are equal.
    static constexpr int Order(TSoftExtended a, TSoftExtended b) noexcept {
        if (a.class_ == TClass::NaN || b.class_ == TClass::NaN) return 2;
        // A zero of either sign sorts with the positive values, below all
        // of them, so two zeros are equal.
        const bool aNegative = a.negative_ && a.class_ != TClass::Zero;
        const bool bNegative = b.negative_ && b.class_ != TClass::Zero;
        if (aNegative != bNegative) return aNegative ? -1 : 1;
        const int magnitude = MagnitudeOrder(a, b);
        return aNegative ? -magnitude : magnitude;
    }

    // Compares |a| and |b|, neither NaN: zero < finite < infinite, finite
    // values by exponent and then significand (both normalised).
    static constexpr int MagnitudeOrder(TSoftExtended a, TSoftExtended b) noexcept {
        const int aRank = a.class_ == TClass::Zero ? 0 : a.class_ == TClass::Finite ? 1 : 2;
        const int bRank = b.class_ == TClass::Zero ? 0 : b.class_ == TClass::Finite ? 1 : 2;
        if (aRank != bRank) return aRank < bRank ? -1 : 1;
        if (aRank != 1) return 0;
        if (a.exponent_ != b.exponent_) return a.exponent_ < b.exponent_ ? -1 : 1;
        if (a.significand_ != b.significand_) return a.significand_ < b.significand_ ? -1 : 1;
        return 0;
    }

    // The finite result (-1)^negative * (high + low / 2^64) * 2^(exponent - 63),
    // high with its top bit set, rounded to 64 bits and held to the range.
    static TSoftExtended Rounded(bool negative, int32_t exponent, uint64_t high, uint64_t low) noexcept;

    uint64_t significand_ = 0;
    int32_t exponent_ = 0;
    bool negative_ = false;
    TClass class_ = TClass::Zero;
    // Fills the second word, so that a copy is two whole 64-bit moves
    // rather than overlapping ones that defeat store forwarding.
    [[maybe_unused]] uint16_t unused_ = 0;
};

}  // namespace texmap
