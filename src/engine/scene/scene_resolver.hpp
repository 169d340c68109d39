#pragma once
// The second pass over a read scene: every path resolved against the scene's objects, the
// target checked for the component or behaviour class it must carry, bindings given the
// behaviour they call. Runs once all objects are known, so references may point forward.
#include <cstdint>
#include <optional>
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
    // `values`: what the scene stands for so far (SceneReader::expanded_values); the
    // children that "/*" paths name count on top of it.
    void resolve(const std::vector<LengthCheck>& length_checks, std::uint64_t values);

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
    // The behaviour's place on the object (0 for the rest) when the object has what the
    // reference needs.
    std::optional<std::uint32_t> target_of(const PlannedRef& r, std::uint32_t object) const;
    std::string lack_message(const PlannedRef& r, std::uint32_t object) const;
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
    std::uint64_t values_ = 0;
    bool too_many_ = false;
};

} // namespace hb::engine
