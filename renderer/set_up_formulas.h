// The fillers' row set-up formulas, each a value carried with a 64-bit
// significand (Extended) and then rounded to the float where it is stored.
// Without the x87 (arm64, WebAssembly, builds with TEXMAP_SOFT_EXTENDED) the
// 64-bit formula is integer arithmetic, many times a double division: there
// each is first evaluated in double, and that double's float is taken where
// it is provably the float the 64-bit formula stores; elsewhere (next to a
// point halfway between two floats, or where the formula raises) the
// formula itself is evaluated.
//
// Why the double's float is the formula's (for every function below):
// 1. Each formula has an exact real value Q: a quotient a / b of floats, a
//    reciprocal 1 / n of an integer |n| < 2^34, or a difference R - L of two
//    floats, divided by such an integer or multiplied by a float r. Every
//    operand enters both types exactly (a float, or an integer below 2^53).
// 2. Q is 0 or lies between 2^-300 and 2^300 in magnitude (a float is 0 or
//    between 2^-149 and 2^128, R - L the same up to 2^129): far inside both
//    types' normal range, so each of their roundings is off by at most
//    2^-53 (double) or 2^-64 (64-bit) of its result, and a zero is exact.
// 3. The double value q takes at most two roundings: |q - Q| <= |Q| ((1 +
//    2^-53)^2 - 1) < 2^-51.99 |Q|. The 64-bit value Q1 likewise: |Q1 - Q| <
//    2^-62.99 |Q|. So |Q1 - q| < 2^-51.98 |Q| < 2^-51 |q| (as |Q| < (1 +
//    2^-51.99) |q|). Where Q = 0 both are exactly zero of the same sign
//    (x - x and 0 × r are +0, -0 - 0 is -0 in both).
// 4. f, the float nearest q, is finite (else the formula decides, and
//    raises the overflow). Let h be half the spacing of the floats next to
//    f, the smaller one of its two sides (at a power of two the floats
//    below are twice as dense; below 2^-125 the spacing is 2^-149). Every
//    real x with |x - f| < h rounds to f: the neighbours of f are at least
//    2h away, and the largest float's upper limit (the overflow threshold)
//    is itself h above it.
// 5. The test below computes |q - f| + 2^-50 |q|: the difference is exact
//    (f is 0 or within a factor 2 of q, Sterbenz), the scaling by 2^-50
//    exact, and their sum's rounding takes at most 2^-53 of it; since |q -
//    f| <= |q|, the computed sum is at least |q - f| + 2^-51 |q|. So where
//    it is below h, |Q1 - f| <= |Q1 - q| + |q - f| < h: Q1 rounds to f
//    (step 4), which is what the formula stores.
// 6. Nothing is raised on the fast path where the formula raises nothing:
//    a zero divisor, and any non-finite operand or result, go to the formula.
// Most set-up values are floats' normal magnitudes, where a quicker test on
// q's bits gives the same proof (RoundsAsFormula tries it first):
// 7. Let 2^-126 <= |q| < 2^127, E the exponent of q (2^E <= |q| < 2^(E+1),
//    -126 <= E <= 126) and d = 2^(E-52) q's spacing. The floats between
//    2^E and 2^(E+1) are the multiples of 2^29 d, so the 29 low bits of
//    q's significand, m, place q m d above the float below it, and the
//    point halfway to the next float (2^(E+1) included) is 2^28 d above it.
// 8. By step 3, |Q1 - q| < 2^-51 |q| < 2^(E-50) = 4d.
// 9. Where |m - 2^28| >= 16, every point halfway between two floats lies
//    more than 4d from q: the one inside q's interval by step 7, the ones of
//    the neighbouring intervals 2^28 d or more beyond q's interval, and the
//    one below 2^E (the floats below are at most twice as dense) at least
//    2^27 d below 2^E. So Q1 and q lie strictly between the same two such
//    points, and both round to the same float f, which is finite (|q| <
//    2^127, no rounding reaches past 2^127): what the formula stores.
// 10. q = 0 is exact, and so is Q1 = 0 with its sign (step 3).
// A double here is IEEE binary64 with every operation rounded once: checked
// below (no excess precision), and -ffp-contract=off keeps products and sums
// apart.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "bit_pattern.h"
#include "extended.h"
#include "float_error.h"

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "The set-up's double path needs each double operation rounded once, to double"
#endif

namespace texmap {

// Where Extended is the x87's long double, its division is about as quick as
// the double path with its test (measured in whole passes): the formula is
// evaluated directly there. The tests take the double path everywhere.
#if defined(TEXMAP_SOFT_EXTENDED)
inline constexpr bool kSetUpInDouble = true;
#else
inline constexpr bool kSetUpInDouble = false;
#endif

// True, and q's float in `stored`, where step 9, 10 or 5 proves it the
// float the 64-bit formula stores. The row set-up loops and the subdivided
// filler's span-start loop decide the same formulas' doubles in vector
// lanes by a test of their own that rests on steps 1-3 (StoredFloatsOrNaN,
// lanes-inl.h): a change to those steps is a change to it. StoredQuotient
// they take by float division instead, and the span-start loop
// StoredDifferenceTimes by a power of two by float operations, by proofs
// that rest on the formulas themselves (StoredQuotientsOrNaN, lanes-inl.h;
// PowerOfTwoStepsOrNaN, fill_loops.cpp): a change to a formula is a change
// to those as well.
inline bool RoundsAsFormula(double q, float& stored) {
    const uint64_t qBits = BitCast<uint64_t>(q);
    const uint64_t qExponent = (qBits >> 52) & 0x7ff;  // E + 1023
    const int64_t fromHalf = static_cast<int64_t>(qBits & 0x1fffffff) - (int64_t{1} << 28);  // m - 2^28
    // Step 9: -126 <= E <= 126, and |m - 2^28| >= 16.
    if (qExponent - 897 <= 252 && (fromHalf >= 16 || fromHalf <= -16)) [[likely]] {
        stored = static_cast<float>(q);
        return true;
    }
    if (q == 0) {  // step 10
        stored = static_cast<float>(q);
        return true;
    }
    const float f = static_cast<float>(q);
    if (!std::isfinite(f)) return false;
    const uint32_t bits = BitCast<uint32_t>(f);
    const int exponent = static_cast<int>((bits >> 23) & 0xff);
    // Half the spacing above |f|: 2^(E - 151), and 2^-150 among the subnormals.
    double half = BitCast<double>(static_cast<uint64_t>((exponent == 0 ? 1 : exponent) - 151 + 1023) << 52);
    if ((bits & 0x7fffff) == 0) half *= 0.5;  // a power of two (or 0): the denser side
    if (!(std::fabs(q - double{f}) + std::fabs(q) * 0x1p-50 < half)) return false;
    stored = f;
    return true;
}

// StoreFloat(DivideExtended(a, b)).
template <bool kInDouble = kSetUpInDouble>
inline float StoredQuotient(float a, float b) {
    float stored;
    if (kInDouble && b != 0 && RoundsAsFormula(double{a} / double{b}, stored)) [[likely]]
        return stored;
    return StoreFloat(DivideExtended(a, b));
}

// StoreFloat(Extended(1) / n), for n != 0.
template <bool kInDouble = kSetUpInDouble>
inline float StoredReciprocal(int64_t n) {
    float stored;
    if (kInDouble && RoundsAsFormula(1.0 / static_cast<double>(n), stored)) [[likely]]
        return stored;
    return StoreFloat(Extended(1) / static_cast<Extended>(n));
}

// StoreFloat((Extended{right} - Extended{left}) * r).
template <bool kInDouble = kSetUpInDouble>
inline float StoredDifferenceTimes(float right, float left, float r) {
    float stored;
    if (kInDouble && RoundsAsFormula((double{right} - double{left}) * double{r}, stored)) [[likely]]
        return stored;
    return StoreFloat((Extended{right} - Extended{left}) * r);
}

// StoreFloat((Extended{right} - Extended{left}) / n), for n != 0.
template <bool kInDouble = kSetUpInDouble>
inline float StoredDifferenceOver(float right, float left, int64_t n) {
    float stored;
    if (kInDouble && RoundsAsFormula((double{right} - double{left}) / static_cast<double>(n), stored)) [[likely]]
        return stored;
    return StoreFloat((Extended{right} - Extended{left}) / static_cast<Extended>(n));
}

}  // namespace texmap
