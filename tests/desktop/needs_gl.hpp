#pragma once
// Where a window test meets no OpenGL context. A developer's plain ctest run with no
// display may skip, saying so; tools/test runs the window tests on X servers of its own
// (Xvfb) and sets HB_TEST_NEEDS_GL=1, and there a window that cannot be made is a fault.
#include <gtest/gtest.h>

#include <string_view>

#include <cstdlib>

namespace hb::test {

inline bool gl_required() {
    const char* v = std::getenv("HB_TEST_NEEDS_GL");
    return v && *v && std::string_view(v) != "0";
}

} // namespace hb::test

#define HB_NO_GL_CONTEXT(why)                                                                                          \
    do {                                                                                                               \
        if (::hb::test::gl_required())                                                                                 \
            FAIL() << "no OpenGL context could be made, and this run needs one (HB_TEST_NEEDS_GL=1): " << why;        \
        GTEST_SKIP() << "no OpenGL context can be made here: " << why;                                                 \
    } while (0)
