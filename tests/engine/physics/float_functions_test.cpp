// The float functions Bullet and the autopilot call give glibc's values, to the last bit, in
// the web build as in the native one. Each input here is one the fifteen levels really make,
// where emscripten's own libm rounds the other way: with it, the tractor of level 9 ends
// 1.5 s late under node (tools/web-deps builds glibc's functions for the web).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <math.h>

namespace hb::test {
namespace {

std::string hex(float v) {
    char s[32];
    std::snprintf(s, sizeof s, "%a", static_cast<double>(v));
    return s;
}

// Through a volatile, or the compiler works the value out itself (correctly rounded) and
// the test would not see the library's.
float at_run_time(float v) {
    volatile float x = v;
    return x;
}

TEST(FloatFunctions, GiveGlibcsValuesWhereOtherLibrariesRoundTheOtherWay) {
    struct Case {
        const char* name;
        float x, y, want;
    };
    const Case cases[] = {
        {"sinf", 0x1.066e42p-2f, 0, 0x1.039142p-2f},
        {"sinf", 0x1.0889b6p-1f, 0, 0x1.f9d928p-2f},
        {"acosf", 0x1.091b3cp-1f, 0, 0x1.06cb08p+0f},
        {"acosf", 0x1.5001a2p-1f, 0, 0x1.b5baeep-1f},
        {"atan2f", -0x1.0010e6p+1f, -0x1.59c18p-1f, -0x1.e5773ep+0f},
        {"atan2f", -0x1.02a172p+0f, 0x1.304506p+1f, -0x1.9b8482p-2f},
        {"hypotf", -0x1.001c3cp+5f, 0x1.38858p-2f, 0x1.001f36p+5f},
        {"hypotf", -0x1.001cf4p+0f, -0x1.d76f2p+1f, 0x1.e88446p+1f},
    };
    for (const Case& c : cases) {
        std::string f = c.name;
        float x = at_run_time(c.x), y = at_run_time(c.y);
        float got = f == "sinf"     ? ::sinf(x)
                    : f == "acosf"  ? ::acosf(x)
                    : f == "atan2f" ? ::atan2f(x, y)
                                    : ::hypotf(x, y);
        EXPECT_EQ(got, c.want) << f << "(" << hex(c.x) << (f == "atan2f" || f == "hypotf" ? ", " + hex(c.y) : "")
                               << ") gives " << hex(got) << ", glibc " << hex(c.want);
    }
}

// Bullet turns a wheel's steering into a rotation with sine and cosine of one angle, which
// the compiler makes one sincosf call.
TEST(FloatFunctions, SineAndCosineTogetherGiveGlibcsValues) {
    struct Case {
        float x, sin, cos;
    };
    const Case cases[] = {
        {-0x1.0003e6p+5f, -0x1.1b249ap-1f, 0x1.aa958cp-1f},
        {-0x1.0008f2p+6f, -0x1.d8c9b8p-1f, 0x1.890446p-2f},
    };
    for (const Case& c : cases) {
        float s = 0, co = 0;
        ::sincosf(at_run_time(c.x), &s, &co);
        EXPECT_EQ(s, c.sin) << "sincosf(" << hex(c.x) << ") sine " << hex(s) << ", glibc " << hex(c.sin);
        EXPECT_EQ(co, c.cos) << "sincosf(" << hex(c.x) << ") cosine " << hex(co) << ", glibc " << hex(c.cos);
    }
}

} // namespace
} // namespace hb::test
