/*
 * Checks the two text helpers behind on-screen numbers: format_00, which rounds to a whole number
 * of at least two digits, and format_composite, which fills {0} and {1} in a pattern. Both are
 * called directly on tables of inputs, with no runtime, and a failing row prints its input.
 */
#include <gtest/gtest.h>

#include "platform/format.hpp"

namespace hb::test {
namespace {

struct Format00Case {
    double value;
    const char* expected;
};

// The sign follows the rounded result: -0.4 gives "00", while -0.5 rounds away from zero to "-01".
// The last row is the double just below 0.5; adding 0.5 and taking the floor would wrongly give 1,
// because that sum itself rounds up to 1.0.
TEST(Format, TwoDigitFormatRoundsHalvesAwayFromZero) {
    const Format00Case cases[] = {
        {59.6, "60"},
        {59.4, "59"},
        {60, "60"},
        {2, "02"},
        {0, "00"},
        {0.5, "01"},
        {1.5, "02"},
        {2.5, "03"},
        {100, "100"},
        {179.6, "180"},
        {-0.4, "00"},
        {-0.0, "00"},
        {-0.5, "-01"},
        {-5, "-05"},
        {-59.6, "-60"},
        {-123, "-123"},
        // What the countdown's seconds label gets: fmod(179.6, 60) is 59.599999999999994.
        {59.599999999999994, "60"},
        {0.49999999999999994, "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_00(c.value), c.expected) << "value " << c.value;
}

TEST(Format, TwoDigitFormatPrintsEveryDigitOfAHugeValue) {
    EXPECT_EQ(format_00(1e20), "100000000000000000000");
    std::string huge = format_00(1e60);
    // The nearest double to 1e60 lies just below it, hence 60 digits and not 61.
    EXPECT_EQ(huge.size(), 60u);
    EXPECT_EQ(huge.substr(0, 2), "99"); // 1e60 is 999999999999999949387135297074018866963645011013410073083904
    EXPECT_EQ(format_00(-1e60), "-" + huge);
}

TEST(Format, CompositeReplacesEachPlaceholderOnce) {
    struct Case {
        const char* pattern;
        const char* arg0;
        const char* arg1;
        const char* expected;
    };
    const Case cases[] = {
        {"{0}:{1}", "02", "59", "02:59"},
        {"{1}:{0}", "a", "b", "b:a"},
        {"{0}{0}", "x", "y", "xx"},
        {"Level {0}", "16", "", "Level 16"},
        // An argument is not searched again for placeholders.
        {"{0}:{1}", "{1}", "z", "{1}:z"},
        // Anything else stays as written, also a brace at the very end.
        {"{2} {0 {", "a", "b", "{2} {0 {"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_composite(c.pattern, c.arg0, c.arg1), c.expected) << "pattern " << c.pattern;
}

} // namespace
} // namespace hb::test
