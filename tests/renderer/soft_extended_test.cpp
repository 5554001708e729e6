// TSoftExtended against fixed bit patterns on every platform, and operation
// by operation against long double where that is the x87 extended format.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "soft_extended.h"
#include "soft_extended_check.h"

namespace texmap::test {
namespace {

using TClass = TSoftExtended::TClass;

// The leading bit of a 64-bit significand. kTop >> n is worth 2^-n of it, so at exponent 0 kTop |
// kTop >> 24 is 1 + 2^-24, and kTop + 1 is 1 + 2^-63, the next value after 1.
constexpr uint64_t kTop = uint64_t{1} << 63;
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// significand * 2^(exponent - 63); with the top bit set, exponent is that of
// the leading bit.
TSoftExtended Parts(bool negative, int32_t exponent, uint64_t significand) {
    return TSoftExtended::FromParts(negative, exponent, significand);
}
TSoftExtended Power(int32_t exponent) { return Parts(false, exponent, kTop); }

// The magnitude of INT64_MIN, 2^63, does not fit int64_t, so the constructor cannot simply negate
// its argument. Evaluating it in a static_assert turns a signed overflow there into a compile
// error.
static_assert(TSoftExtended(kInt64Min).Exponent() == 63 && TSoftExtended(kInt64Min).Significand() == kTop &&
              TSoftExtended(kInt64Min).IsNegative());
static_assert(TSoftExtended(int32_t{-1}) < TSoftExtended() && TSoftExtended(int32_t{3}) > TSoftExtended(int32_t{2}));

// ---------------------------------------------------------------------------
// Fixed results, checked on every platform.

TEST(SoftExtended, GivesKnownResults) {
    // 2^65 / 3 is 0xAAAAAAAAAAAAAAAA and two thirds, which rounds up to a last digit of B; with
    // exponent -2 the significand is scaled by 2^-65, giving 1/3. Doubling changes the exponent
    // alone, hence the same digits for 2/3 below.
    const TSoftExtended one = 1, third = Parts(false, -2, 0xAAAAAAAAAAAAAAAB);
    const TSoftExtended inf = TSoftExtended::Infinity(false), nan = TSoftExtended::NaN();
    // All 64 bits set at the top exponent. Its last place is worth 2^(kMaxExponent - 63), so the
    // tie case below adds 2^(kMaxExponent - 64); the significand is odd, and the tie goes up, out
    // of the range.
    const TSoftExtended largest = Parts(false, TSoftExtended::kMaxExponent, ~uint64_t{0});
    struct TCase {
        const char* name;
        TSoftExtended result;
        TSoftExtended expected;
    };
    // Ties go to the even significand. At 1 the last place is 2^-63, so adding 2^-64 is a tie;
    // just below 1 it is 2^-64, so 1 - 2^-64 is exact and 1 - 2^-65 is the tie. INT64_MAX^2 is
    // 2^126 - 2^64 + 1: with a leading bit of 2^125 the last place is 2^62, so the significand is
    // 2^64 - 4 and the final 1 is lost.
    const TCase cases[] = {
        {"1 + 2^-64 ties down to the even 1", one + Power(-64), one},
        {"(1 + 2^-63) + 2^-64 ties up to even", Parts(false, 0, kTop + 1) + Power(-64), Parts(false, 0, kTop + 2)},
        {"1 - 2^-65 ties across the binade edge up to 1", one - Power(-65), one},
        {"1 - 2^-64 is exact", one - Power(-64), Parts(false, -1, ~uint64_t{0})},
        {"(2^64 - 1) - (2^64 - 2) cancels to 1", Parts(false, 63, ~uint64_t{0}) - Parts(false, 63, ~uint64_t{0} - 1),
         Power(0)},
        {"1 - 2^-200 rounds back to 1", one - Power(-200), one},
        {"2^-200 - 1 rounds back to -1", Power(-200) - one, -one},
        {"1/3", one / TSoftExtended(3), third},
        {"2/3", TSoftExtended(2) / TSoftExtended(3), Parts(false, -1, 0xAAAAAAAAAAAAAAAB)},
        {"-7/7 is exact", TSoftExtended(-7) / TSoftExtended(7), -one},
        {"3 * (1/3) rounds to 1", TSoftExtended(3) * third, one},
        {"INT64_MAX", kInt64Max, Parts(false, 62, 0xFFFFFFFFFFFFFFFE)},
        {"INT64_MIN", kInt64Min, Parts(true, 63, kTop)},
        {"INT64_MAX + 1 is 2^63", TSoftExtended(kInt64Max) + 1, Power(63)},
        {"INT64_MAX^2 drops a trailing 1", TSoftExtended(kInt64Max) * TSoftExtended(kInt64Max),
         Parts(false, 125, 0xFFFFFFFFFFFFFFFC)},
        {"INT64_MIN / -1 is 2^63", TSoftExtended(kInt64Min) / -1, Power(63)},
        {"0.1f", 0.1f, Parts(false, -4, uint64_t{0xCCCCCD} << 40)},
        {"smallest float", std::numeric_limits<float>::denorm_min(), Power(-149)},
        {"largest float subnormal", std::numeric_limits<float>::min() - std::numeric_limits<float>::denorm_min(),
         Parts(false, -127, uint64_t{0x7FFFFF} << 41)},
        {"smallest double", std::numeric_limits<double>::denorm_min(), Power(-1074)},
        {"largest double", std::numeric_limits<double>::max(), Parts(false, 1023, ~uint64_t{0} << 11)},
        {"-0 + -0 is -0", -TSoftExtended() + -TSoftExtended(), TSoftExtended::Zero(true)},
        {"-0 - +0 is -0", -TSoftExtended() - TSoftExtended(), TSoftExtended::Zero(true)},
        {"+0 + -0 is +0", TSoftExtended() + -TSoftExtended(), TSoftExtended()},
        {"-0 + +0 is +0", -TSoftExtended() + TSoftExtended(), TSoftExtended()},
        {"x - x is +0", third - third, TSoftExtended()},
        {"-x + x is +0", -third + third, TSoftExtended()},
        {"-0.0f is -0", -0.0f, TSoftExtended::Zero(true)},
        {"3 * -0 is -0", TSoftExtended(3) * -TSoftExtended(), TSoftExtended::Zero(true)},
        {"-0 / -3 is +0", -TSoftExtended() / TSoftExtended(-3), TSoftExtended()},
        {"1 / -0 is -inf", one / -TSoftExtended(), TSoftExtended::Infinity(true)},
        {"-1 / inf is -0", -one / inf, TSoftExtended::Zero(true)},
        {"inf - inf is NaN", inf - inf, nan},
        {"inf + inf is inf", inf + inf, inf},
        {"0 * inf is NaN", TSoftExtended() * inf, nan},
        {"0 / 0 is NaN", TSoftExtended() / TSoftExtended(), nan},
        {"inf / inf is NaN", inf / -inf, nan},
        {"NaN + 1 is NaN", nan + one, nan},
        {"largest + half its last place ties up into inf", largest + Power(TSoftExtended::kMaxExponent - 64), inf},
        {"largest * 2 is inf", largest * 2, inf},
        {"-largest * 2 is -inf", -largest * 2, TSoftExtended::Infinity(true)},
        {"a tiny product is a zero of its sign", -Power(-9000) * Power(-9000), TSoftExtended::Zero(true)},
    };
    // The results are compared with Same because == cannot decide these cases: it takes -0 for +0,
    // and it is false for two NaNs.
    for (const TCase& c : cases)
        EXPECT_TRUE(Same(c.result, c.expected))
            << c.name << ": " << Describe(c.result) << ", expected " << Describe(c.expected);
}

TEST(SoftExtended, RoundsToFloatAndDoubleAsKnown) {
    // A float keeps 24 significant bits, and this value has 25 ones: it lies midway between the
    // largest float and 2^128. The tie goes to the even neighbour, 2^128, which a float can only
    // give as infinity. The double below does the same with 54 ones against 53 bits.
    const TSoftExtended floatMaxHalfUlp = Parts(false, 127, 0xFFFFFF8000000000);
    const TSoftExtended doubleMaxHalfUlp = Parts(false, 1023, 0xFFFFFFFFFFFFFC00);
    struct TCase {
        const char* name;
        TSoftExtended value;
        // Bit patterns rather than float and double values, so that the two zeros stay distinct.
        uint32_t floatBits;
        uint64_t doubleBits;
    };
    // Each value is rounded once per target. 1 + 2^-24 + 2^-63 shows why float must not be reached
    // through double: the double drops the 2^-63, and the 1 + 2^-24 left would then tie down to 1
    // instead of rounding up to 0x3F800001. Among float subnormals the unit is fixed at 2^-149, so
    // 3 * 2^-150 is 1.5 units and goes to 2, while 5 * 2^-150 is 2.5 units and also goes to 2.
    const TCase cases[] = {
        {"1 + 2^-24 ties to 1", Parts(false, 0, kTop | kTop >> 24), 0x3F800000, 0x3FF0000010000000},
        {"1 + 3 * 2^-24 ties up", Parts(false, 0, kTop | 3 * (kTop >> 24)), 0x3F800002, 0x3FF0000030000000},
        {"1 + 2^-24 + 2^-63 rounds up", Parts(false, 0, kTop | kTop >> 24 | 1), 0x3F800001, 0x3FF0000010000000},
        {"1 + 2^-53 + 2^-63", Parts(false, 0, kTop | kTop >> 53 | 1), 0x3F800000, 0x3FF0000000000001},
        {"1 + 2^-53 ties to 1", Parts(false, 0, kTop | kTop >> 53), 0x3F800000, 0x3FF0000000000000},
        {"2^-150 ties to +0", Power(-150), 0x00000000, 0x3690000000000000},
        {"-2^-150 ties to -0", -Power(-150), 0x80000000, 0xB690000000000000},
        {"3 * 2^-150 ties up to 2 units", Parts(false, -149, 3 * (kTop >> 1)), 0x00000002, 0x36A8000000000000},
        {"5 * 2^-150 ties down to 2 units", Parts(false, -148, 5 * (kTop >> 2)), 0x00000002, 0x36B4000000000000},
        {"2^-150 + 2^-213 rounds up", Parts(false, -150, kTop | 1), 0x00000001, 0x3690000000000000},
        {"2^-151 is below half a unit", Power(-151), 0x00000000, 0x3680000000000000},
        {"largest subnormal + half a unit ties up to the smallest normal", Parts(false, -127, 0xFFFFFF0000000000),
         0x00800000, 0x380FFFFFE0000000},
        {"largest float + half its last place ties up to inf", floatMaxHalfUlp, 0x7F800000, 0x47EFFFFFF0000000},
        {"just below that stays the largest float", Parts(false, 127, 0xFFFFFF7FFFFFFFFF), 0x7F7FFFFF,
         0x47EFFFFFF0000000},
        {"-2^128 overflows float only", -Power(128), 0xFF800000, 0xC7F0000000000000},
        {"largest double + half its last place ties up to inf", doubleMaxHalfUlp, 0x7F800000, 0x7FF0000000000000},
        {"2^-1075 ties to +0 in double", Power(-1075), 0x00000000, 0x0000000000000000},
        {"3 * 2^-1075 ties up to 2 units", Parts(false, -1074, 3 * (kTop >> 1)), 0x00000000, 0x0000000000000002},
        {"largest double subnormal", Parts(false, -1023, ~uint64_t{0} << 12), 0x00000000, 0x000FFFFFFFFFFFFF},
        {"-0", TSoftExtended::Zero(true), 0x80000000, 0x8000000000000000},
        {"-inf", TSoftExtended::Infinity(true), 0xFF800000, 0xFFF0000000000000},
        {"2^16383", Power(16383), 0x7F800000, 0x7FF0000000000000},
        {"2^-16382", Power(-16382), 0x00000000, 0x0000000000000000},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BitCast<uint32_t>(static_cast<float>(c.value)), c.floatBits) << c.name;
        EXPECT_EQ(BitCast<uint64_t>(static_cast<double>(c.value)), c.doubleBits) << c.name;
    }
    // NaN stands outside the table because many bit patterns are NaNs; the test asks for one of
    // them, not for a particular payload or sign.
    EXPECT_TRUE(IsNanBits(BitCast<uint32_t>(static_cast<float>(TSoftExtended::NaN()))));
    EXPECT_TRUE(IsNanBits(BitCast<uint64_t>(static_cast<double>(TSoftExtended::NaN()))));
}

TEST(SoftExtended, TruncatesToInt32AsKnown) {
    struct TCase {
        const char* name;
        TSoftExtended value;
        // Kept apart from the result because INT32_MIN is ambiguous: it is the true answer for
        // -2^31 and also the answer for whatever does not fit.
        bool inRange;
        int32_t truncated;  // INT32_MIN when out of range
    };
    // The range is that of the truncated value, so it reaches past the integers themselves:
    // anything strictly between -2^31 - 1 and 2^31 fits. The first case is a fraction inside the
    // lower bound and truncates to INT32_MIN, the second is on the bound and fails. 2^32 + 5 has 5
    // in its low 32 bits, so a conversion that merely kept those bits would show up. -2.75 gives
    // -2, toward zero, where a floor would give -3.
    const TCase cases[] = {
        {"-2^31 - 1 + 2^-32", Parts(true, 31, kTop | kTop >> 31) + Power(-32), true, kInt32Min},
        {"-2^31 - 1", int64_t{-2147483649}, false, kInt32Min},
        {"-2^31", kInt32Min, true, kInt32Min},
        {"2^31 - 2^-32", Parts(false, 30, ~uint64_t{0}), true, 2147483647},
        {"2^31", int64_t{2147483648}, false, kInt32Min},
        {"2^32 + 5", int64_t{4294967301}, false, kInt32Min},
        {"-2.75", -2.75f, true, -2},
        {"0.999...", Parts(false, -1, ~uint64_t{0}), true, 0},
        {"-2^-100", -Power(-100), true, 0},
        {"-0", TSoftExtended::Zero(true), true, 0},
        {"INT64_MIN", kInt64Min, false, kInt32Min},
        {"-inf", TSoftExtended::Infinity(true), false, kInt32Min},
        {"NaN", TSoftExtended::NaN(), false, kInt32Min},
    };
    // Both functions are checked on each value, since their range tests have to agree.
    for (const TCase& c : cases) {
        EXPECT_EQ(TruncatesIntoInt32(c.value), c.inRange) << c.name;
        EXPECT_EQ(static_cast<int32_t>(c.value), c.truncated) << c.name;
    }
}

TEST(SoftExtended, ComparesAsIeee) {
    enum TOrder { Less, Equal, Greater, Unordered };
    const TSoftExtended inf = TSoftExtended::Infinity(false), nan = TSoftExtended::NaN();
    struct TCase {
        TSoftExtended a, b;
        TOrder order;
    };
    // Each pair is listed in one order and the loop tests it in both. The pairs next to 1 and 2
    // differ in the last bit of the significand or in the exponent alone, and their negated twins
    // need the opposite answer from the same magnitudes.
    const TCase cases[] = {
        {TSoftExtended(), TSoftExtended::Zero(true), Equal},
        {TSoftExtended::Zero(true), Power(-16382), Less},
        {-Power(-16382), TSoftExtended(), Less},
        {-1, 1, Less},
        {Parts(false, 0, kTop + 1), 1, Greater},
        {-Parts(false, 0, kTop + 1), -1, Less},
        {Power(1), Parts(false, 0, ~uint64_t{0}), Greater},
        {-Power(1), -Parts(false, 0, ~uint64_t{0}), Less},
        {0.5f, 0.5, Equal},
        {kInt64Min, -Power(63), Equal},
        {-inf, -Power(16383), Less},
        {inf, inf, Equal},
        {inf, -inf, Greater},
        {nan, nan, Unordered},
        {nan, 1, Unordered},
        {-inf, nan, Unordered},
    };
    for (const TCase& c : cases) {
        for (const bool swapped : {false, true}) {
            const TSoftExtended a = swapped ? c.b : c.a, b = swapped ? c.a : c.b;
            // Swapping the operands turns Less into Greater and back; Equal and Unordered read the
            // same from both sides.
            const TOrder order = !swapped || c.order == Equal || c.order == Unordered ? c.order
                                 : c.order == Less                                  ? Greater
                                                                                    : Less;
            const std::string what = Describe(a) + " vs " + Describe(b);
            EXPECT_EQ(a == b, order == Equal) << what;
            // For an unordered pair != is true and the other five are false. That is why <= and >=
            // are checked against their own definitions: deriving a <= b as !(a > b) would make it
            // true for NaN.
            EXPECT_EQ(a != b, order != Equal) << what;
            EXPECT_EQ(a < b, order == Less) << what;
            EXPECT_EQ(a <= b, order == Less || order == Equal) << what;
            EXPECT_EQ(a > b, order == Greater) << what;
            EXPECT_EQ(a >= b, order == Greater || order == Equal) << what;
        }
    }
}

TEST(SoftExtended, TakesBuiltInOperandsExactly) {
    const TSoftExtended x = 3;
    // 4.5 is 1.125 * 2^2, and 1.125 is the significand 0x9000000000000000.
    EXPECT_TRUE(Same(x + 1.5f, Parts(false, 2, 0x9000000000000000)));
    EXPECT_TRUE(Same(2 * x, 6));
    EXPECT_TRUE(Same(x / 0.25, 12));
    EXPECT_TRUE(Same(x - int64_t{1} * 4, -1));
    EXPECT_TRUE(x - 3 == 0);
    EXPECT_TRUE(0.1f != 0.1);
    // The float nearest to 0.1 is slightly larger than the double nearest to it. The comparison
    // holds only if the double operand is taken at its full precision; narrowed to float, the two
    // would be equal.
    EXPECT_TRUE(TSoftExtended(0.1f) > 0.1);
    // 2^24 + 1 needs 25 significant bits, one more than a float has, so a double taken by way of
    // float would arrive as 2^24. At exponent 24, kTop >> 24 is the final 1.
    EXPECT_TRUE(Same(TSoftExtended(16777217.0), Parts(false, 24, kTop | kTop >> 24)));
}

// ---------------------------------------------------------------------------
// Against the x87, where long double is its 80-bit format.

#if LDBL_MANT_DIG == 64

static_assert(std::numeric_limits<long double>::digits == 64);

// One value in both forms. The two must be equal before an operation, or a difference in its
// result says nothing about the operation.
struct TOperand {
    TSoftExtended soft;
    long double x87;
};

// Compares operation by operation and reports the first few differences.
class TDifferential {
public:
    // Runs when the test's local object goes out of scope, and so reports the full count,
    // including the failures Fail did not print.
    ~TDifferential() { EXPECT_EQ(failures_, 0) << "differences from the x87"; }

    // A value formed both ways: the same bits, then the same conversions.
    bool Value(const std::string& what, TSoftExtended soft, long double x87) {
        // The range is judged on the x87 value, not on the soft one, so a wrong soft result cannot
        // excuse itself. A value outside it is neither counted nor compared.
        if (!Promised(x87)) return false;
        ++checked_;
        const std::string difference = DifferenceFromX87(soft, x87);
        if (!difference.empty()) Fail(what + ": " + difference);
        // True means compared and equal. Pair passes on only such results, so one wrong value is
        // not fed into later operations and reported again and again.
        return difference.empty();
    }

    // The four operations (each result also converted) and the six
    // comparisons. Results the x87 gives in the promised range go to
    // `results`.
    void Pair(TOperand a, TOperand b, std::vector<TOperand>* results = nullptr) {
        const std::string what = Describe(a.soft) + " and " + Describe(b.soft);
        // The rows follow the order of names below; a row added or moved here needs the same
        // change there.
        const TOperand formed[] = {{a.soft + b.soft, a.x87 + b.x87},
                                   {a.soft - b.soft, a.x87 - b.x87},
                                   {a.soft * b.soft, a.x87 * b.x87},
                                   {a.soft / b.soft, a.x87 / b.x87}};
        const char* names[] = {"+ of ", "- of ", "* of ", "/ of "};
        // Value stands before the test of results because it does the checking: with the two
        // exchanged, a call without results would compare nothing.
        for (int i = 0; i < 4; ++i)
            if (Value(names[i] + what, formed[i].soft, formed[i].x87) && results) results->push_back(formed[i]);
        // Comparisons give no value to put in the range, so they are made whatever the four
        // results were, and are not part of checked_.
        const std::string difference = ComparisonDifference(a.soft, b.soft, a.x87, b.x87);
        if (!difference.empty()) Fail(difference + " for " + what);
    }

    long Checked() const { return checked_; }

private:
    void Fail(const std::string& text) {
        // The count goes up first and keeps going after the 20th message. A broken operation in
        // the random test could otherwise print a message for each of a million pairs.
        if (++failures_ <= 20) ADD_FAILURE() << text;
    }

    long checked_ = 0;
    long failures_ = 0;
};

struct TEdge {
    const char* name;
    TOperand value;
};

template <class T>
TEdge Built(const char* name, T value) {
    // T is kept as the caller gave it, so int32_t{1}, int64_t{6} and 0.1f each go through the
    // constructor for their own type, next to the compiler's conversion of the same value to long
    // double.
    return {name, {TSoftExtended(value), static_cast<long double>(value)}};
}
// For values given by their bits, many of which no built-in type but long double can hold. The x87
// side is made from the soft one, so the two start equal if ToX87 is exact.
TEdge Edge(const char* name, TSoftExtended value) { return {name, {value, ToX87(value)}}; }

// Operands whose sums, differences, products and quotients with each other
// meet ties at the 64th bit, cancellation to a few bits, exact and inexact
// quotients and the range ends, and whose conversions meet the float and
// double rounding ties, subnormals and overflow.
std::vector<TEdge> EdgeOperands() {
    const float floatMax = std::numeric_limits<float>::max();
    const double doubleMax = std::numeric_limits<double>::max();
    // Some entries matter mainly in pairs. 1 - 2^-65 is a tie and gives 1, but 1 - (2^-65 +
    // 2^-128) is just past it and gives 1 - 2^-64, so a bit 128 places down must still count.
    // 2^8191 squared is 2^16382, near the upper end, and 2^-8191 squared is 2^-16382, near the
    // lower.
    return {
        Built("+0", 0.0f),
        Built("-0", -0.0),
        Built("+inf", std::numeric_limits<float>::infinity()),
        Built("-inf", -std::numeric_limits<double>::infinity()),
        Built("NaN", std::numeric_limits<float>::quiet_NaN()),
        Built("1", int32_t{1}),
        Built("-1", int32_t{-1}),
        Built("3", int32_t{3}),
        Built("6", int64_t{6}),
        Built("-7", -7.0f),
        Built("0.1f", 0.1f),
        Built("0.1", 0.1),
        Built("1.5", 1.5f),
        Edge("1/3", Parts(false, -2, 0xAAAAAAAAAAAAAAAB)),
        // Divided by the next: the first quotient digit estimate, 2^32 + 1,
        // is two too large, the most it can be.
        Edge("1 + 2^-32", Parts(false, 0, 0x8000000080000000)),
        Edge("1 + 2^-31 - 2^-63", Parts(false, 0, 0x80000000FFFFFFFF)),
        Edge("1 + 2^-63", Parts(false, 0, kTop + 1)),
        Edge("1 - 2^-64", Parts(false, -1, ~uint64_t{0})),
        Edge("-(2 - 2^-62)", Parts(true, 0, ~uint64_t{0} - 1)),
        Edge("2^-64", Power(-64)),
        Edge("3 * 2^-65", Parts(false, -64, kTop | kTop >> 1)),
        Edge("-2^-65", -Power(-65)),
        Edge("2^-65 + 2^-128", Parts(false, -65, kTop + 1)),
        Edge("2^-127", Power(-127)),
        Edge("2^63", Power(63)),
        Edge("2^64", Power(64)),
        Edge("-2^-126", -Power(-126)),
        Edge("2^127", Power(127)),
        Edge("2^128", Power(128)),
        Edge("2^-1075", Power(-1075)),
        Edge("2^8191", Power(8191)),
        Edge("2^-8191", Power(-8191)),
        Edge("2^16383", Power(16383)),
        Edge("largest", Parts(false, 16383, ~uint64_t{0})),
        Edge("2^-16381", Power(-16381)),
        Edge("-(2^-16381 + 2^-16444)", Parts(true, -16381, kTop + 1)),
        Built("INT64_MIN", kInt64Min),
        Built("INT64_MAX", kInt64Max),
        Built("INT64_MIN + 1", kInt64Min + 1),
        Built("INT32_MIN", kInt32Min),
        Built("INT32_MAX", std::numeric_limits<int32_t>::max()),
        Built("-2^31 - 1", int64_t{-2147483649}),
        Built("2^31", int64_t{2147483648}),
        Built("2^32 - 1", int64_t{4294967295}),
        Edge("-2^31 - 1 + 2^-32", Parts(true, 31, kTop | kTop >> 31 | 1)),
        Edge("-2^31 - 0.5", Parts(true, 31, kTop | kTop >> 32)),
        Edge("2^31 - 2^-32", Parts(false, 30, ~uint64_t{0})),
        Built("largest float", floatMax),
        Built("-largest float", -floatMax),
        Built("smallest normal float", std::numeric_limits<float>::min()),
        Built("smallest float", std::numeric_limits<float>::denorm_min()),
        Built("largest subnormal float", std::numeric_limits<float>::min() - std::numeric_limits<float>::denorm_min()),
        Built("-3 * smallest float", -3 * std::numeric_limits<float>::denorm_min()),
        Edge("largest float + half its last place", Parts(false, 127, 0xFFFFFF8000000000)),
        Edge("just below that", Parts(false, 127, 0xFFFFFF7FFFFFFFFF)),
        Edge("2^-150", Power(-150)),
        Edge("3 * 2^-150", Parts(false, -149, kTop | kTop >> 1)),
        Edge("2^-150 + 2^-213", Parts(false, -150, kTop + 1)),
        Edge("largest float subnormal + half a unit", Parts(false, -127, 0xFFFFFF0000000000)),
        Edge("1 + 2^-24", Parts(false, 0, kTop | kTop >> 24)),
        Edge("1 + 3 * 2^-24", Parts(false, 0, kTop | 3 * (kTop >> 24))),
        Edge("1 + 2^-53", Parts(false, 0, kTop | kTop >> 53)),
        Built("16777217", int32_t{16777217}),
        Built("largest double", doubleMax),
        Built("smallest normal double", std::numeric_limits<double>::min()),
        Built("smallest double", std::numeric_limits<double>::denorm_min()),
        Built("-largest subnormal double", -(std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min())),
        Edge("largest double + half its last place", Parts(false, 1023, 0xFFFFFFFFFFFFFC00)),
        Edge("3 * 2^-1075", Parts(false, -1074, kTop | kTop >> 1)),
    };
}

TEST(SoftExtendedAgainstX87, EdgeOperands) {
    TDifferential check;
    const std::vector<TEdge> edges = EdgeOperands();
    for (const TEdge& a : edges) {
        // Checked alone before it is used, so that a conversion difference is reported under the
        // operand's name.
        check.Value(a.name, a.value.soft, a.value.x87);
        // The inner loop covers the whole list, not just the later entries: - and / depend on the
        // order, and an operand paired with itself gives x - x and x / x.
        for (const TEdge& b : edges) check.Pair(a.value, b.value);
    }
}

// Random operands of every kind: float and double bit patterns of all
// exponents, 32- and 64-bit integers of every length, earlier results (full
// 64-bit significands), and neighbours of the other operand (cancellation,
// ties and long alignments in sums).
class TOperandSource {
public:
    // The pool starts as 64 ones, so Draw can take from it before Keep has stored anything. The
    // reference to check is held for the life of the source, so check has to be declared first.
    explicit TOperandSource(TDifferential& check) : check_(check), pool_(64, TOperand{1, 1.0L}) {}

    TOperand Draw(const TOperand* other) {
        // Of 20 outcomes 3 give a float, 2 each a double, an int32 and an int64, 5 a pooled result
        // and 6 a neighbour of other. Without a finite other those last 6 go to the pool as well.
        const unsigned kind = Next() % 20;
        if (kind < 3) {
            // The bits are copied, not converted, so that infinities, NaNs and subnormals turn up
            // along with ordinary values.
            const uint32_t bits = static_cast<uint32_t>(Next());
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return Built("float", value);
        }
        if (kind < 5) {
            const uint64_t bits = Next();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            return Built("double", value);
        }
        if (kind < 7) return Built("int32", static_cast<int32_t>(Next()));
        if (kind < 9) {
            // The second draw shifts by 0 to 63, which makes each length about equally likely;
            // unshifted, half the magnitudes would have all 64 bits. A shift by 64 would be
            // undefined.
            const uint64_t magnitude = Next() >> (Next() % 64);
            // 0 - magnitude is done in uint64_t, where it wraps; negating as int64_t would
            // overflow for 2^63.
            return Built("int64", static_cast<int64_t>(Next() % 2 ? magnitude : 0 - magnitude));
        }
        // A neighbour is made from the exponent and significand of other, so other has to be
        // finite.
        if (kind < 14 || other == nullptr || other->soft.Class() != TClass::Finite)
            return pool_[Next() % pool_.size()];
        return Neighbour(other->soft);
    }

    void Keep(const std::vector<TOperand>& results) {
        // A result overwrites a random slot, so the pool stays at 64 and mixes old and new.
        // Infinities and NaNs are left out: operations on them mostly yield more of the same, and
        // they would crowd out the finite values.
        for (const TOperand& r : results)
            if (r.soft.Class() == TClass::Finite) pool_[Next() % pool_.size()] = r;
    }

private:
    uint64_t Next() { return random_(); }

    template <class T>
    TOperand Built(const char* what, T value) {
        const TOperand operand{TSoftExtended(value), static_cast<long double>(value)};
        // Each drawn built-in value is also a conversion check, made before the value enters an
        // operation, and adds to the checked count.
        check_.Value(what, operand.soft, operand.x87);
        return operand;
    }

    TOperand Neighbour(TSoftExtended x) {
        // Distances between the two exponents. Three of the 18 are 0, for cancellation; 63 to 66
        // put one operand at or just past the other's last place, where ties and rounding are
        // decided; 127 and up leave it far below.
        static constexpr int32_t shifts[] = {0, 0, 0, 1, -1, 2, -2, 23, 24, 40, 52, 63, 64, 65, 66, 127, 128, 200};
        int32_t exponent = x.Exponent();
        const int32_t shift = shifts[Next() % std::size(shifts)];
        exponent += Next() % 2 ? shift : -shift;
        // One time in four the exponent moves by a further -10 to 10. The cast comes before the
        // subtraction, since in uint64_t a result below 0 would wrap.
        if (Next() % 4 == 0) exponent += static_cast<int32_t>(Next() % 21) - 10;
        uint64_t significand = x.Significand();
        switch (Next() % 5) {
        case 0: significand = kTop; break;
        // Adds -2 to 2. Next() % 5 - 2 wraps in uint64_t for the negative ones, and the addition
        // wraps back, so significand 10 with a draw of 0 becomes 8.
        case 1: significand += Next() % 5 - 2; break;
        // Flips only bits below a random length, so the leading bits often still match x and
        // cancel in a difference.
        case 2: significand ^= Next() >> (Next() % 64); break;
        case 3: significand = kTop | Next() >> (Next() % 64); break;
        // Unlike cases 0 and 3, this can leave the top bit clear, so FromParts is also given
        // significands that do not start with a one.
        default: significand = Next(); break;
        }
        const TSoftExtended soft = Parts(Next() % 2 != 0, exponent, significand);
        // Converted from the finished soft value rather than from the same parts, so both sides
        // hold what FromParts made of them.
        return {soft, ToX87(soft)};
    }

    TDifferential& check_;
    std::vector<TOperand> pool_;
    // The fixed seed, with Next reduced by % instead of a library distribution, gives the same
    // operands on each run, so a failure can be repeated.
    std::mt19937_64 random_{0x5EED5EED};
};

TEST(SoftExtendedAgainstX87, RandomOperands) {
    TDifferential check;
    TOperandSource source(check);
    std::vector<TOperand> results;
    for (int i = 0; i < 1500000; ++i) {
        // Separate statements keep the order of the draws fixed, and b needs a finished a to be
        // its neighbour.
        const TOperand a = source.Draw(nullptr);
        const TOperand b = source.Draw(&a);
        // Pair appends, so without this the results of earlier rounds would be stored again and
        // the vector would grow by up to four a round.
        results.clear();
        check.Pair(a, b, &results);
        source.Keep(results);
    }
    // Nearly all operands and results lie in the promised range, so the
    // comparison is far from vacuous.
    EXPECT_GT(check.Checked(), 5000000);
}

#else

// The same two test names in both branches, so the platforms list the same tests and these show as
// skipped rather than absent.
TEST(SoftExtendedAgainstX87, EdgeOperands) { GTEST_SKIP() << "long double is not the x87 extended format here"; }
TEST(SoftExtendedAgainstX87, RandomOperands) { GTEST_SKIP() << "long double is not the x87 extended format here"; }

#endif

}  // namespace
}  // namespace texmap::test
