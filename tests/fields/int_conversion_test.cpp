/*
 * Pins the integer syntax with one table of accepted and one of rejected texts, each run through
 * both TryTextToInt, which returns an optional, and TextToInt, which throws, so the two cannot
 * drift apart.
 */
#include "int_conversion.h"

#include <gtest/gtest.h>

namespace texmap {
namespace {

struct Accepted {
    const char* text;
    int32_t value;
};

// Eight hex digits are taken as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 the minimum,
// written as a subtraction because 2147483648 does not fit an int.
const Accepted kAccepted[] = {
    {"12", 12},
    {" 12", 12},
    {"   -80", -80},
    {"+7", 7},
    {"-0", 0},
    {"007", 7},
    {"$1F", 31},
    {"$1f", 31},
    {"$FFFFFFFF", -1},
    {"$80000000", -2147483647 - 1},
    {"$000000000001", 1},  // leading zeros are not counted
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"-000000000002147483648", -2147483647 - 1},
};

TEST(TextToInt, AcceptsDecimalAndDollarHexadecimal) {
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TryTextToInt(c.text), c.value);
        EXPECT_EQ(TextToInt(c.text), c.value);
    }
}

// Blanks may lead but not trail, a tab is no blank, and a sign never goes with $. Three texts miss
// the range by one: 2147483648, -2147483649 and the 33-bit $100000000.
const char* const kRejected[] = {
    "", " ", "12 ", "-", "+", "$", "-$1", "+$1", "$-1", "- 5", "1.5", "1e3", "0x10", "2147483648",
    "-2147483649", "99999999999999999999", "$100000000", "\t12", "12\n", "abc", "1 2", "$G", "--1",
};

TEST(TextToInt, RejectsEverythingElseNamingTheWholeText) {
    for (const char* text : kRejected) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryTextToInt(text).has_value());
        try {
            TextToInt(text);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace texmap
