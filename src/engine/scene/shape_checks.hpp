#pragma once
// The shape of a scene file's tree, checked value by value: maps of known keys with no key
// twice, and numbers, texts, vectors and colours that are what a place needs. Each mistake
// is one error at the node's file:line:column; a node already reported (invalid) gets no
// second one. The scene reader and the templates read the tree through these.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/number_text.hpp"
#include "engine/scene/diagnostic_log.hpp"
#include "engine/scene/yaml_tree.hpp"
#include "engine/scene/yaml_values.hpp"
#include "platform/math.hpp"

namespace hb::engine {

// A float as the scene files' messages write it: to six decimals, trailing zeros dropped.
inline std::string number_text(float v) {
    return write_float(v, FloatForm::SixDecimals);
}

// Where `name` was first seen, or none (and it is noted at `pos`) when this is the first.
std::optional<TextPos> first_place(std::unordered_map<std::string, TextPos>& seen, const std::string& name,
                                   TextPos pos);

// The earlier entry of a map with the same key, for "duplicate key ... (first at ...)": a
// look back over the few keys most maps have, a table for long maps, where looking back at
// every entry would take the square of their number (and again in every template copy).
class EarlierKeys {
public:
    EarlierKeys(const YamlTree& tree, YamlTree::Id map) : tree_(tree), map_(map), hashed_(tree.size(map) > 16) {}
    // Asked for the entries in order: 0, 1, 2 ...
    std::optional<std::uint32_t> find(std::uint32_t k) {
        const std::string& name = tree_.text(tree_.key(map_, k));
        if (hashed_) {
            auto [it, fresh] = first_.try_emplace(name, k);
            return fresh ? std::nullopt : std::optional<std::uint32_t>(it->second);
        }
        for (std::uint32_t j = 0; j < k; ++j)
            if (tree_.text(tree_.key(map_, j)) == name) return j;
        return std::nullopt;
    }
    // Where that earlier entry's key is.
    std::optional<TextPos> first_place(std::uint32_t k) {
        auto j = find(k);
        return j ? std::optional<TextPos>(tree_.pos(tree_.key(map_, *j))) : std::nullopt;
    }

private:
    const YamlTree& tree_;
    YamlTree::Id map_;
    bool hashed_;
    std::unordered_map<std::string, std::uint32_t> first_;
};

class ShapeChecks {
public:
    using Id = YamlTree::Id;
    ShapeChecks(YamlTree& tree, DiagnosticLog& log) : tree_(tree), log_(log) {}

    void fail(Id node, std::string message);
    // The one check of names that must be unique in a table, a map or a list: reports
    // "duplicate <what> "<name>" (first at line:column)" when `first` is the earlier place.
    bool repeats(Id node, std::string_view what, const std::string& name, std::optional<TextPos> first);
    // Calls f(key, key node, value node) for each entry of `map` whose key is one of `known`;
    // other keys, keys given twice and keys that are no name are errors ("unknown <what> ...").
    template <class F>
    void for_entries(Id map, std::string_view what, const std::vector<std::string_view>& known, F&& f);
    bool require_map(Id v, const std::string& what);
    bool require_settings(Id v, const std::string& what); // a map, or true for all defaults
    std::optional<bool> read_bool(Id v, const std::string& what);
    std::optional<int> read_int(Id v, const std::string& what);
    std::optional<float> read_float(Id v, const std::string& what);
    // A number that must be at least `min` (or above it, when `exclusive`).
    std::optional<float> read_float_at_least(Id v, const std::string& what, float min, bool exclusive = false);
    std::optional<std::string> read_string(Id v, const std::string& what);
    std::optional<Vec3> read_vec3(Id v, const std::string& what, bool non_negative = false);
    std::optional<std::vector<float>> read_numbers(Id v, const std::string& what, std::size_t count);
    std::optional<Color> read_color(Id v, const std::string& what);

    bool invalid(Id v) const { return tree_.node(v).invalid; }
    bool absent(Id v) const { return tree_.is_null(v) && !tree_.node(v).invalid; }

protected:
    YamlTree& tree_;
    DiagnosticLog& log_;
};

template <class F>
void ShapeChecks::for_entries(Id map, std::string_view what, const std::vector<std::string_view>& known, F&& f) {
    std::uint32_t n = tree_.size(map);
    EarlierKeys earlier(tree_, map);
    for (std::uint32_t k = 0; k < n; ++k) {
        Id key = tree_.key(map, k), value = tree_.value(map, k);
        if (tree_.kind(key) != YamlTree::Kind::Scalar) {
            fail(key, "expected a name as key, found " + describe_node(tree_, key));
            continue;
        }
        // A copy: the callback may add nodes to the tree, which moves their texts.
        const std::string name = tree_.text(key);
        if (repeats(key, "key", name, earlier.first_place(k))) continue;
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            fail(key, "unknown " + std::string(what) + " " + in_quotes(name) + did_you_mean(name, known));
            continue;
        }
        f(std::string_view(name), key, value);
    }
}

} // namespace hb::engine
