// Dynamic bodies heaped in one place, on the real binary with its memory bounded: each body
// wanted a contact with every other, and 5,000 boxes at one spot ran past 8 GiB in their
// first frame (1,000 took 1.37 GB). A body keeps at most BulletPhysics::contact_bound of them.
#include <gtest/gtest.h>

#include "console/binary_run.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;

TEST(PiledBodies, FiveThousandBoxesAtOneSpotStayWithinAGibibyteAndAreNamedOnce) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    const fs::path assets = dir.path() / "assets";
    fs::create_directories(assets / "scenes");
    write_bytes(assets / "build.yaml", "scenes: [Pile]\n");
    write_bytes(assets / "scenes/Pile.yaml", "templates:\n"
                                             "  Box:\n"
                                             "    object:\n"
                                             "      name: Box\n"
                                             "      components:\n"
                                             "        collider: {size: [1, 1, 1]}\n"
                                             "        rigid_body: {mass: 1}\n"
                                             "objects:\n"
                                             "  - repeat: Box\n"
                                             "    grid:\n"
                                             "      x: {count: 5000, start: 0, step: 0}\n");
    // The bound's own cost is about 120 MiB of the binary's resident memory here.
    const BinaryLimits limits{1024, 300};
    BinaryOutcome r = run_binary(dir.path(), {"--headless", "--memory-prefs", "--assets", assets.string()},
                                 "frames 3\nlog\necho ran\n", {}, limits);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('(')), "physics: a pile of bodies at ");
    EXPECT_NE(r.out.find("): /Box_0 touches 32 others; each body keeps at most 32 contacts, and passes through the "
                         "rest of the pile\nran\n"),
              std::string::npos)
        << r.out;
}

} // namespace
} // namespace hb::test
