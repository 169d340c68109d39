// The template language on its own: a use becomes plain copies that read like objects
// written out in the file, and a use that cannot be made says why at its place.
#include "engine/scene/scene_templates.hpp"

#include <gtest/gtest.h>

namespace hb::engine {
namespace {

struct Parsed {
    explicit Parsed(std::string_view yaml) : log("t.yaml"), tree(*YamlTree::parse(yaml, log)), templates(tree, log) {
        templates.count_file();
        templates.read_table(*tree.find(tree.root(), "templates"));
    }
    YamlTree::Id use() const { return tree.item(*tree.find(tree.root(), "objects"), 0); }
    // Copies whole (nothing left to put in) and every text of the tree below `id`.
    bool plain(YamlTree::Id id) const { return !tree.node(id).has_dollar; }
    std::string text_at(YamlTree::Id map, std::string_view key) const { return tree.text(*tree.find(map, key)); }

    DiagnosticLog log;
    YamlTree tree;
    SceneTemplates templates;
};

TEST(SceneTemplates, ARepeatMakesPlainCopiesWithItsIndexAndParametersPutIn) {
    Parsed p("templates:\n"
             "  Post: {params: {height: 2, paint: red}, object: {name: Post$index, tag: $paint, layer: $height}}\n"
             "objects:\n"
             "  - {repeat: Post, params: {paint: blue}, grid: {x: {count: 3}, z: {count: 2}}}\n");
    auto use = p.templates.begin_use(p.use());
    ASSERT_TRUE(use);
    EXPECT_EQ(use->total, 6u);
    EXPECT_FALSE(use->suffix); // the name holds $index already
    p.templates.enter(*use);
    std::vector<std::string> names;
    for (int iz = 0, k = 0; iz < 2; ++iz)
        for (int ix = 0; ix < 3; ++ix, ++k) {
            auto copy = p.templates.make_copy(*use, k, ix, 0, iz);
            ASSERT_TRUE(copy);
            EXPECT_TRUE(p.plain(*copy));
            names.push_back(p.text_at(*copy, "name"));
            EXPECT_EQ(p.text_at(*copy, "tag"), "blue");
            EXPECT_EQ(p.text_at(*copy, "layer"), "2");
            EXPECT_EQ(p.log.copy(), static_cast<std::uint32_t>(k + 1)); // its diagnostics name their copy
        }
    p.templates.leave(*use);
    EXPECT_EQ(p.log.copy(), 0u);
    EXPECT_EQ(names, (std::vector<std::string>{"Post0", "Post1", "Post2", "Post3", "Post4", "Post5"}));
    EXPECT_EQ(p.log.errors(), 0u);
    p.templates.warn_unused();
    EXPECT_TRUE(p.log.take().empty()); // it was used
}

TEST(SceneTemplates, AUseThatCannotBeMadeIsOneErrorAtItsPlace) {
    struct Case {
        const char* use;
        const char* message;
    } cases[] = {
        {"{template: Gat}", "unknown template \"Gat\" (did you mean \"Gate\"?)"},
        {"{template: Gate, params: {width: 1, colour: red}}", "template \"Gate\" has no parameter \"colour\""},
        {"{repeat: Gate, params: {width: 2}}", "a repeat needs a grid (x, y, z: count, start, step)"},
        {"{repeat: Gate, params: {width: 2}, grid: {x: {count: -1}}}", "grid x count must not be negative, found -1"},
        {"{template: Gate}", "template \"Gate\" needs the parameter \"width\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        Parsed p(std::string("templates:\n  Gate: {params: {width: null}, object: {name: G, layer: $width}}\n"
                             "objects:\n  - ") +
                 c.use + "\n");
        EXPECT_FALSE(p.templates.begin_use(p.use()));
        auto found = p.log.take();
        ASSERT_EQ(found.size(), 1u) << diagnostics_text(found);
        EXPECT_EQ(found[0].line, 4);
        EXPECT_EQ(found[0].message.substr(0, std::string(c.message).size()), c.message);
    }
}

} // namespace
} // namespace hb::engine
