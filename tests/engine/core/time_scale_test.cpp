// The time scale stays within what game time can keep: a huge scale held for a few frames
// pushed game time so far that frames at scale 1 no longer moved it.
#include <limits>

#include "console/binary_run.hpp"
#include "engine/core/time_scale.hpp"
#include "support/runtime_fixture.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

struct Bell : Behaviour {
    static void describe(Describe<Bell>& d) { d.op("Ring", &Bell::Ring); }
    void Ring() { ++rings; }
    int rings = 0;
};

class TimeScale : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override { t.add<Bell>("Bell"); }
};

TEST_F(TimeScale, GameCodeAskingForAHugeScaleGetsTheMostTheGameKeepsAndTimeGoesOn) {
    Bell* bell = add<Bell>(object("Bell"));
    start();
    frame();
    set_time_scale(1e20f);
    EXPECT_EQ(time_scale(), engine::max_time_scale);
    frames(3);
    set_time_scale(std::numeric_limits<float>::infinity());
    set_time_scale(1);
    bell->call_later("Ring", 1);
    seconds(0.9f);
    EXPECT_EQ(bell->rings, 0);
    seconds(0.2f);
    EXPECT_EQ(bell->rings, 1) << "game time at " << rt->clock().game_time << " s stood still";
    EXPECT_EQ(count(rt->log_lines(), "set_time_scale("), 1) << "said once, not every time";
    EXPECT_TRUE(logged("set_time_scale(1e+20): the time scale cannot be above 100")) << rt->log_lines().front();

    // Not a number: the scale stays; below 0: paused.
    set_time_scale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(time_scale(), 1);
    set_time_scale(-2);
    EXPECT_EQ(time_scale(), 0);
}

TEST(TimeScaleAtTheConsole, AScaleTheGameCannotKeepIsAScriptError) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    const std::string project = std::string(HB_TEST_SCENES) + "/console";
    struct Case {
        const char* script;
        int code;
        const char* err;
    };
    const Case cases[] = {
        {"set time_scale 100\nexpect time_scale == 100\nseconds 10\n", 0, ""},
        {"set time_scale 1e20\nseconds 1\n", 2,
         "<stdin>:1: set time_scale: the time scale cannot be above 100 (game time would stop moving), found 1e+20\n"},
        {"set time_scale -1\n", 2, "<stdin>:1: set time_scale: the time scale cannot be negative\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The bound: a frozen game time makes `seconds` wait for ever.
        BinaryOutcome r = run_binary(dir.path(), {"--headless", "--memory-prefs", "--assets", project}, c.script, {},
                                     BinaryLimits{0, 60});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
} // namespace hb::test
