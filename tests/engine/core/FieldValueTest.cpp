/*
 * Checks that a field value keeps the kind it was built from, prints the expected text for it, and
 * compares by value across the two numeric kinds.
 */
#include "engine/core/FieldValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace bl;

TEST(FieldValue, KeepsTheTypeItWasGivenAndWritesItAsAFileWould) {
    struct Case {
        FieldValue value;
        FieldValue::Type type;
        const char* text;
    };
    // The extremes guard against narrowing: 4294967295 would turn into -1 in 32 signed bits, and
    // 1e39 is beyond the range of a float.
    const Case cases[] = {
        {FieldValue(), FieldValue::Type::Null, "null"},
        {true, FieldValue::Type::Bool, "true"},
        {-3, FieldValue::Type::Integer, "-3"},
        {std::uint32_t(4294967295u), FieldValue::Type::Integer, "4294967295"},
        {std::numeric_limits<std::int64_t>::min(), FieldValue::Type::Integer, "-9223372036854775808"},
        {0.1, FieldValue::Type::Number, "0.1"},
        {1e39, FieldValue::Type::Number, "1e+39"},
        {"Loud", FieldValue::Type::String, "\"Loud\""},
        {{1, 2.5, "on", nullptr}, FieldValue::Type::List, "[1, 2.5, \"on\", null]"},
        {FieldValue::Other(), FieldValue::Type::Other, "{...}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.GetType(), c.type);
        EXPECT_EQ(c.value.ToText(), c.text);
        EXPECT_EQ(c.value, c.value);
    }
}

TEST(FieldValue, ComparesIntegersAndNumbersByValue) {
    EXPECT_EQ(FieldValue(2), FieldValue(2.0));
    EXPECT_TRUE(FieldValue(2).IsNumber());
    // The kinds are not symmetric: an integer also counts as a number, but a number with a whole
    // value is not an integer.
    EXPECT_FALSE(FieldValue(2.0).IsInteger());
    EXPECT_NE(FieldValue(2), FieldValue(2.5));
    // Only the numeric kinds mix. A bool, a string or null differs from the integer it resembles.
    EXPECT_NE(FieldValue(1), FieldValue(true));
    EXPECT_NE(FieldValue("1"), FieldValue(1));
    EXPECT_NE(FieldValue(), FieldValue(0));
    // Lists compare element by element under the same rule, and their lengths must match.
    EXPECT_EQ(FieldValue({1, 2}), FieldValue({1.0, 2.0}));
    EXPECT_NE(FieldValue({1, 2}), FieldValue({1, 2, 3}));
    EXPECT_EQ(FieldValue(-7).AsNumber(), -7.0);
}
