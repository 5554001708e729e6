/*
 * Checks that twelve field texts become twelve 32-bit coordinates as a whole or not at all. Both
 * tests change a few entries in a copy of the shared default texts, so the other fields stay
 * convertible. A refusal arrives as an EConvertError carrying the offending text and its
 * zero-based field index.
 */
#include "coordinate_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "demo_defaults.h"
#include "int_conversion.h"

namespace texmap {
namespace {

const TCoordinateTexts kDefaultTexts = DefaultFieldTexts();

TEST(ConvertCoordinates, ConvertsTheTwelveFieldsInOrder) {
    TCoordinateTexts texts = kDefaultTexts;
    texts[2] = "$A";
    texts[11] = "  -2147483648";
    int32_t coords[12];
    ConvertCoordinates(texts, coords);
    const int32_t expected[12] = {-80, 80, 10, 80, 80, 20, 80, -80, 20, -80, -80, -2147483647 - 1};
    EXPECT_TRUE(std::equal(std::begin(coords), std::end(coords), std::begin(expected)));
}

struct BadField {
    std::size_t field;
    const char* text;
};

// The first bad field is the one reported, wherever it is, even with a
// later one bad too; the corners are then left as they were.
const BadField kBadFields[] = {{0, "12 "}, {5, ""}, {11, "$100000000"}};

TEST(ConvertCoordinates, TheFirstFieldThatIsNoIntegerFailsAndChangesNothing) {
    for (const BadField& c : kBadFields) {
        SCOPED_TRACE(c.field);
        TCoordinateTexts texts = kDefaultTexts;
        texts[c.field] = c.text;
        // With the next field bad too, a converter that reported the last failure would be caught;
        // field 11 has no successor.
        if (c.field + 1 < texts.size()) texts[c.field + 1] = "later";
        int32_t coords[12];
        // A sentinel: for field 5, a converter that stored values as it went would leave -80 in
        // coords[0].
        std::fill(std::begin(coords), std::end(coords), 7);
        try {
            ConvertCoordinates(texts, coords);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Text(), c.text);
            EXPECT_EQ(e.Field(), c.field);
        }
        EXPECT_TRUE(std::all_of(std::begin(coords), std::end(coords), [](int32_t v) { return v == 7; }));
    }
}

}  // namespace
}  // namespace texmap
