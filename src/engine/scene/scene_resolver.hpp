#pragma once
// The second pass over a read scene: every path resolved against the scene's objects, the
// target checked for the component or behaviour class it must carry, bindings given the
// behaviour they call. Runs once all objects are known, so references may point forward.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/diagnostic_log.hpp"
#include "engine/scene/scene_plan.hpp"
#include "engine/scene/scene_reader.hpp"

namespace hb::engine {

class SceneResolver {
public:
    SceneResolver(ScenePlan& plan, const ClassTable& classes, DiagnosticLog& log);
    void resolve(const std::vector<LengthCheck>& length_checks);

private:
    struct Key {
        std::uint32_t parent;
        std::string_view name;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.name) ^ (static_cast<std::size_t>(k.parent) * 0x9e3779b97f4a7c15ull);
        }
    };
    struct Named {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    void resolve_ref(PlannedRef& r);
    void check_target(PlannedRef& r, std::uint32_t object);
    void resolve_binding(PlannedBinding& b);
    bool has_component(const PlannedObject& o, FieldKind kind) const;
    std::string path_of(std::uint32_t object) const;
    std::string class_name_of(const std::type_info* type) const;

    ScenePlan& plan_;
    const ClassTable& classes_;
    DiagnosticLog& log_;
    std::unordered_map<Key, Named, KeyHash> named_;
    std::vector<std::vector<std::uint32_t>> children_; // the last entry holds the roots
    std::unordered_map<const ClassInfo*, std::pair<std::uint32_t, std::uint32_t>> first_of_class_;
};

} // namespace hb::engine
