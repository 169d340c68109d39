#pragma once
// A name for a test's scratch files that no other test running at the same time shares: the
// process and the test. (Under node every process is 42, and ctest runs the tests side by side.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace hb::test {
inline std::string scratch_name() {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string out = std::to_string(::getpid());
    if (t) out += std::string("_") + t->test_suite_name() + "_" + t->name();
    return out;
}
} // namespace hb::test
