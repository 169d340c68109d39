// The checks of a tree's shape that every part of a scene file goes through: each mistake
// is one error at the node, with what was found.
#include "engine/scene/shape_checks.hpp"

#include <gtest/gtest.h>

namespace hb::engine {
namespace {

// The map stands on one line so that the expected places can be counted by column from 1: the
// first mass at 2, the second at 21, colour at 30.
TEST(ShapeChecks, AMapsKeysAreKnownOnceEachAndTheRestAreRefusedWhereTheyStand) {
    DiagnosticLog log("s.yaml");
    auto tree = YamlTree::parse("{mass: 1, color: 2, mass: 3, colour: 4}\n", log);
    ASSERT_TRUE(tree);
    ShapeChecks checks(*tree, log);
    std::vector<std::string> seen;
    checks.for_entries(tree->root(), "setting", {"mass", "color"},
                       [&](std::string_view k, YamlTree::Id, YamlTree::Id) { seen.emplace_back(k); });
    // The callback gets a known key the first time it comes; the second mass and the unknown
    // colour end as diagnostics and are not passed on.
    EXPECT_EQ(seen, (std::vector<std::string>{"mass", "color"}));
    auto found = log.take();
    ASSERT_EQ(found.size(), 2u) << diagnostics_text(found);
    EXPECT_EQ(found[0].text(), "s.yaml:1:21: duplicate key \"mass\" (first at 1:2)");
    EXPECT_EQ(found[1].text(), "s.yaml:1:30: unknown setting \"colour\" (did you mean \"color\"?)");
}

// A map of more keys than a look back suits finds its duplicates by table: the same answer.
TEST(ShapeChecks, ALongMapFindsTheFirstOfADuplicateKeyToo) {
    std::string yaml = "{";
    for (int k = 0; k < 40; ++k)
        yaml += "k" + std::to_string(k) + ": 0, ";
    // The loop leaves a comma after k39, so the repeated k7 closes the map as its 41st entry.
    yaml += "k7: 1}\n";
    DiagnosticLog log("s.yaml");
    auto tree = YamlTree::parse(yaml, log);
    ShapeChecks checks(*tree, log);
    std::vector<std::string_view> known;
    std::vector<std::string> names;
    for (int k = 0; k < 40; ++k)
        names.push_back("k" + std::to_string(k));
    // The views in known point into the strings of names, so names must be complete first: a
    // push_back that reallocates would leave earlier views dangling.
    for (const auto& n : names)
        known.push_back(n);
    checks.for_entries(tree->root(), "key", known, [](std::string_view, YamlTree::Id, YamlTree::Id) {});
    auto found = log.take();
    ASSERT_EQ(found.size(), 1u);
    // Seven entries of seven characters follow the brace, which puts the first k7 at column 51;
    // the check stops before the column.
    EXPECT_NE(found[0].message.find("duplicate key \"k7\" (first at 1:"), std::string::npos) << found[0].message;
}

TEST(ShapeChecks, ValuesThatAreNotWhatThePlaceNeedsSayWhatWasFound) {
    struct Case {
        const char* yaml;
        // One signature for all readers: bool() reduces a read value to whether there was one,
        // while require_settings already answers with a bool.
        std::function<bool(ShapeChecks&, YamlTree::Id)> read;
        const char* message;
    } cases[] = {
        {"yes please", [](ShapeChecks& c, YamlTree::Id v) { return bool(c.read_bool(v, "trigger")); },
         "trigger: expected true or false, found the text \"yes please\""},
        {"2.5", [](ShapeChecks& c, YamlTree::Id v) { return bool(c.read_int(v, "layer")); },
         "layer: expected a whole number, found the number 2.5"},
        {"-1", [](ShapeChecks& c, YamlTree::Id v) { return bool(c.read_float_at_least(v, "radius", 0)); },
         "radius must not be negative, found -1"},
        {"0", [](ShapeChecks& c, YamlTree::Id v) { return bool(c.read_float_at_least(v, "mass", 0, true)); },
         "mass must be above 0, found 0"},
        {"[1, 2]", [](ShapeChecks& c, YamlTree::Id v) { return bool(c.read_vec3(v, "size")); },
         "size [x, y, z]: expected a list of 3 numbers, found a list of 2"},
        {"'#12345'", [](ShapeChecks& c, YamlTree::Id v) { return bool(c.read_color(v, "color")); },
         "color: expected a colour #rrggbb or #rrggbbaa, found \"#12345\""},
        {"[1, 0, 2]", [](ShapeChecks& c, YamlTree::Id v) { return bool(c.read_color(v, "color")); },
         "color: colour channels are 0 to 1, found 2"},
        {"false", [](ShapeChecks& c, YamlTree::Id v) { return c.require_settings(v, "collider"); },
         "collider: expected a map of settings (or true for the defaults), found false"},
    };
    // Each document is a single value, so the root itself is what the reader gets. Both number
    // limits are 0: -1 fails the plain one, and 0 fails where the last argument is true, which
    // asks for more than the limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        // A new log for each case, so the count of one below belongs to this case alone.
        DiagnosticLog log("s.yaml");
        auto tree = YamlTree::parse(c.yaml, log);
        ASSERT_TRUE(tree);
        ShapeChecks checks(*tree, log);
        EXPECT_FALSE(c.read(checks, tree->root()));
        auto found = log.take();
        ASSERT_EQ(found.size(), 1u);
        // The message is compared without the file and position that text() puts before it.
        EXPECT_EQ(found[0].message, c.message);
    }
}

} // namespace
} // namespace hb::engine
