#include "engine/core/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace hb::test {
namespace {

using engine::read_double;
using engine::read_float;
using engine::write_float;

// The scene and console files' numbers read the same on every platform (the web's library
// has no floating-point from_chars): the whole text or nothing.
TEST(NumberText, ReadsTheDecimalFormAndNothingElse) {
    struct Case {
        const char* text;
        bool read;
        double value;
    };
    const std::vector<Case> cases = {
        {"0", true, 0},        {"-1.5", true, -1.5},  {"12.", true, 12},       {".25", true, 0.25},
        {"1e3", true, 1000},   {"2.5E-2", true, 0.025}, {"-0", true, 0},       {"", false, 0},
        {"+1", false, 0},      {" 1", false, 0},      {"1 ", false, 0},        {"1.2.3", false, 0},
        {"0x10", false, 0},    {"inf", false, 0},     {"nan", false, 0},       {"-", false, 0},
        {".", false, 0},       {"1e", false, 0},      {"1e+", false, 0},       {"e5", false, 0},
        {"1,5", false, 0},     {"1e39", false, 0},    {"1e-50", false, 0},
    };
    for (const Case& c : cases) {
        float f = 7;
        EXPECT_EQ(read_float(c.text, f), c.read) << '"' << c.text << '"';
        if (c.read)
            EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << '"' << c.text << '"';
        else
            EXPECT_EQ(f, 7) << '"' << c.text << "\" left the value alone";
    }
    double d = 0;
    EXPECT_TRUE(read_double("1e39", d)); // beyond a float, within a double
    EXPECT_EQ(d, 1e39);
    EXPECT_FALSE(read_double("1e400", d));
}

// What the game writes (the console's values, saved floats) is the shortest text that reads
// back as the same float, spelled as std::to_chars spells it.
TEST(NumberText, WritesTheShortestTextThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    const std::vector<Case> cases = {{0.1f, "0.1"},   {1.0f, "1"},       {100.0f, "100"},   {-2.25f, "-2.25"},
                                     {1e20f, "1e+20"}, {1e-7f, "1e-07"},  {0.0f, "0"},      {43.4f, "43.4"},
                                     {16777216.0f, "16777216"}};
    for (const Case& c : cases)
        EXPECT_EQ(write_float(c.value), c.text);

    const std::vector<float> values = {0.1f, 1.0f / 3, 3.4028235e38f, 1.17549435e-38f, -123.456f, 29.0f / 3.6f,
                                       std::nextafter(1.0f, 2.0f), 6.02214076e23f};
    for (float v : values) {
        std::string text = write_float(v);
        float back = 0;
        ASSERT_TRUE(read_float(text, back)) << text;
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text << " reads back as another float";
        EXPECT_LE(text.size(), 15u) << text;
    }
}

// The scene files' messages round to six decimals, so a range's bound reads as written
// (0.1, not 0.100000001) and a value too small to matter reads as 0.
TEST(NumberText, WritesSixDecimalsWithoutTrailingZeros) {
    struct Case {
        float value;
        const char* text;
    };
    const std::vector<Case> cases = {{0.1f, "0.1"},
                                     {90.0f, "90"},
                                     {-2.5f, "-2.5"},
                                     {1e-7f, "0"},
                                     {0.0000015f, "0.000002"},
                                     {1.0f / 3, "0.333333"},
                                     {1e20f, "100000002004087734272"},
                                     {-0.0f, "-0"}};
    for (const Case& c : cases)
        EXPECT_EQ(write_float(c.value, engine::FloatForm::SixDecimals), c.text) << c.value;
}

} // namespace
} // namespace hb::test
