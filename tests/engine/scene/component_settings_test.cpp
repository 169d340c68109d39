// The scene reader reads every component through its table (engine/core/component_table.hpp):
// a row's range must reach the reader, at the value's own place, and a value inside the
// range must pass. Driven by the tables, so a setting added with a range is checked too.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/component_table.hpp"
#include "engine/core/message_text.hpp"
#include "engine/scene/scene_files.hpp"

namespace hb::engine {
namespace {

struct Probe {
    std::string component, setting;
    float value;
    bool refused;
};

std::vector<Probe> bound_probes() {
    std::vector<Probe> out;
    for_each_component_table([&](const auto& table) {
        using T = typename std::decay_t<decltype(table)>::value_type;
        for (const Setting<T>& s : table.settings) {
            if (!std::holds_alternative<Place<T, float>>(s.place)) continue;
            const NumberRange& r = s.range;
            std::string c(table.key), k(s.key);
            if (r.min) {
                out.push_back({c, k, r.above_min ? *r.min : *r.min - 1, true});
                out.push_back({c, k, r.above_min ? std::nextafter(*r.min, 1e9f) : *r.min, false});
            }
            if (r.max) {
                out.push_back({c, k, r.below_max ? *r.max : *r.max + 1, true});
                out.push_back({c, k, r.below_max ? std::nextafter(*r.max, -1e9f) : *r.max, false});
            }
        }
    });
    return out;
}

TEST(ComponentSettings, EveryBoundedNumberIsRefusedJustPastItsBoundAtItsPlace) {
    ClassTable classes;
    std::vector<Probe> probes = bound_probes();
    ASSERT_GE(probes.size(), 20u); // the vehicle's, the collider's, the audio source's ...
    for (const Probe& p : probes) {
        std::string value = format_float(p.value);
        std::string head =
            "objects: [{name: A, components: {rigid_body: true, " + p.component + ": {" + p.setting + ": ";
        if (p.component == "rigid_body") head = "objects: [{name: A, components: {rigid_body: {" + p.setting + ": ";
        std::string yaml = head + value + "}}}]\n";
        SCOPED_TRACE(yaml);
        std::vector<Diagnostic> found;
        auto scene = SceneFiles::prepare_text("probe.yaml", yaml, classes, SceneLoadOptions{}, found);
        if (!p.refused) {
            EXPECT_NE(scene, nullptr) << diagnostics_text(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << diagnostics_text(found);
        EXPECT_EQ(found[0].line, 1);
        EXPECT_EQ(found[0].column, static_cast<int>(head.size()) + 1);
        EXPECT_NE(found[0].message.find(p.component + " " + p.setting + " must"), std::string::npos)
            << found[0].message;
    }
}

} // namespace
} // namespace hb::engine
