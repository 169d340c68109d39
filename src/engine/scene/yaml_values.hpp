#pragma once
// Reading plain values out of YAML scalars, and naming what was found in messages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/yaml_tree.hpp"

namespace hb::engine {

// A plain scalar as a number: whole numbers only, and any finite number.
std::optional<int> scalar_int(const YamlTree& tree, YamlTree::Id id);
std::optional<float> scalar_float(const YamlTree& tree, YamlTree::Id id);
std::optional<bool> scalar_bool(const YamlTree& tree, YamlTree::Id id);

// What a node holds, for "expected X, found Y": "nothing", "the number 3", "a list" ...
std::string describe_node(const YamlTree& tree, YamlTree::Id id);

// The candidate nearest to `name` when it is near enough to be a slip, else empty.
std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates);
// " (did you mean \"X\"?)" or nothing.
std::string did_you_mean(std::string_view name, const std::vector<std::string_view>& candidates);

// quoted() of engine/core/message_text.hpp, under the name the scene files use.
std::string in_quotes(std::string_view s);
std::string pos_text(TextPos pos);

} // namespace hb::engine
