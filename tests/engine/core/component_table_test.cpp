#include "engine/core/component_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace hb::engine {
namespace {

// A row copied from another component, or a flag named like a component, would make one
// scene key mean two things.
TEST(ComponentTable, EveryComponentAndEverySettingOfOneIsNamedOnce) {
    std::set<std::string_view> components;
    for_each_component_table([&](const auto& table) {
        EXPECT_TRUE(components.insert(table.key).second) << table.key;
        std::set<std::string_view> settings;
        for (const auto& s : table.settings)
            EXPECT_TRUE(settings.insert(s.key).second) << table.key << " " << s.key;
        EXPECT_FALSE(table.settings.empty()) << table.key;
    });
    for (const ComponentFlag& f : component_flags())
        EXPECT_TRUE(components.insert(f.key).second) << f.key;
}

// The field checks and the resolver ask the tables whether an object has what a field of a
// component kind refers to: each kind must answer from its own member and no other.
TEST(ComponentTable, EachComponentKindIsAnsweredByItsOwnMember) {
    std::set<FieldKind> kinds;
    for_each_component_table([&](const auto& table) {
        if (!table.kind) return;
        kinds.insert(*table.kind);
        Components c;
        (c.*table.member).emplace();
        for_each_component_table([&](const auto& other) {
            if (other.kind) {
                EXPECT_EQ(has_component(c, *other.kind), other.kind == table.kind) << table.key;
            }
        });
    });
    EXPECT_EQ(kinds.size(), 9u); // collider, animator, slider, text label, renderer, particles, button, image, audio
    EXPECT_TRUE(has_component(Components{}, FieldKind::Object));
    EXPECT_TRUE(has_component(Components{}, FieldKind::Material));
}

// instantiate points a copy's references at the copies: it must reach every object a
// setting names, on the components the object has.
TEST(ComponentTable, TheObjectSettingsOfTheComponentsPresentAreVisited) {
    Components c;
    int visited = 0;
    for_each_object_setting(c, [&](SceneObject&) { ++visited; });
    EXPECT_EQ(visited, 0);
    c.chase_camera.emplace();
    c.chase_camera->target = SceneObject(3, 1);
    for_each_object_setting(c, [&](SceneObject& o) {
        ++visited;
        o = SceneObject(4, 2);
    });
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(c.chase_camera->target, SceneObject(4, 2));
    EXPECT_EQ(setting_place<SceneObject>(c, "chase_camera", "target"), &c.chase_camera->target);
    EXPECT_EQ(setting_place<SceneObject>(c, "chase_camera", "distance"), nullptr); // a float, not an object
    EXPECT_EQ(setting_place<Material>(c, "renderer", "material"), nullptr);        // no renderer
}

} // namespace
} // namespace hb::engine
