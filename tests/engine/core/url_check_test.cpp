/*
 * Runs open_url over a table of addresses and checks that its return value, the fixture's record
 * of opened addresses and the refusal in the log all agree.
 */
#include "engine/core/url_check.hpp"

#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

class OpenAddress : public RuntimeFixture {};

TEST_F(OpenAddress, OnlyHttpAndHttpsAddressesReachTheOpener) {
    struct Case {
        std::string address;
        bool opened;
    };
    // The explicit length 22 keeps the NUL and the x after it; without it the string would end at
    // the slash and be an acceptable address.
    std::vector<Case> cases = {
        {"https://example.com/haybrook", true},
        {"http://example.com", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--evil", false},
        {std::string("https://example.com/\0x", 22), false},
        {"HTTPS//example.com", false},
        {"https://", false},
        {"-https://example.com", false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or an earlier refusal would still be found in the log.
        app.opened.clear();
        rt->clear_log();
        EXPECT_EQ(open_url(c.address), c.opened) << c.address;
        EXPECT_EQ(app.opened.size(), c.opened ? 1u : 0u) << c.address;
        EXPECT_EQ(logged("Refused to open the address"), !c.opened) << c.address;
    }
}

} // namespace
} // namespace hb::test
