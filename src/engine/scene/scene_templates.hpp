#pragma once
// The scene files' template language: the table of templates, and each use of one (a
// template: entry, or a repeat: over a grid) made into plain copies of its object, with the
// parameters and the repeat's $index, $ix, $iy and $iz put in. A copy is a plain tree, as
// if written out in the file, for the scene reader to read like any object. What the
// copies add up to is counted against YamlTree's limits as they are made.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/shape_checks.hpp"

namespace hb::engine {

class SceneTemplates : public ShapeChecks {
public:
    struct Template {
        std::string name;
        TextPos pos;
        std::optional<Id> object;
        struct Param {
            std::string name;
            std::optional<Id> default_value; // none: each use must give it
        };
        std::vector<Param> params;
        bool used = false;
        bool expanding = false;
    };
    using Env = std::vector<std::pair<std::string_view, Id>>;
    struct Axis {
        int count = 1;
        float start = 0, step = 1;
    };
    // One use, checked: which template, with what parameters, over which grid.
    struct Use {
        Template* t = nullptr;
        Env env;
        std::array<Axis, 3> axes;
        bool repeat = false;
        Id name_node = 0;
        std::optional<Id> body_name; // the template object's name
        bool suffix = false;         // copies named like the template get "_<index>"
        std::size_t total = 1;       // the copies it makes
        std::size_t builtins_at = 0;
        std::uint32_t outer_copy = 0;
        const std::string& name() const { return t->name; }
    };

    using ShapeChecks::ShapeChecks;

    // More objects than this is a runaway repeat, not a scene (a grid's count stays below it
    // on each axis, so that the product of the three cannot overflow).
    static constexpr std::size_t max_objects = 200000;

    // What the file's own tree stands for, before any copy.
    void count_file();
    void read_table(Id v);
    // The use at `entry` checked (the template known, its parameters given, the grid
    // readable); none when it cannot be made, with its errors reported.
    std::optional<Use> begin_use(Id entry);
    // Around the copies of one use: it may not use itself while they are made, and their
    // diagnostics name their copy.
    void enter(Use& use);
    void leave(Use& use);
    // Copy `k` of the use (at ix, iy, iz of its grid); none when the copies take the scene
    // past YamlTree's limits, which is reported once at the use.
    std::optional<Id> make_copy(Use& use, std::size_t k, int ix, int iy, int iz);
    // A template no object uses, once the file has no errors.
    void warn_unused();
    // What the scene stood for once read, every alias and template copy written out.
    std::uint64_t expanded_values() const { return values_; }

private:
    std::optional<Axis> read_axis(Id v, char axis);
    // Counts a template copy (standing for `copies` copies like it) into what the scene
    // stands for; false when that passes YamlTree's limits.
    bool count_copy(Id copy, std::size_t copies);
    // The node with the parameters put in; a node without any stays shared.
    Id instantiate(Id node, const Env& env, const Template& t);
    Id copy_node(Id node, const Env& env, const Template& t);
    Id substitute(Id node, const Env& env, const Template& t);

    std::vector<Template> templates_;
    std::uint32_t copies_ = 0; // template copies made so far
    // What the scene stands for so far, every alias and template copy written out: the
    // file's own tree, then each copy as it is made (YamlTree's limits).
    std::uint64_t values_ = 0, bytes_ = 0;
    // Within one copy: the copies of nodes that aliases share (so that a shared node is
    // copied once, not once for each way to it), and the text made from parameters.
    std::unordered_map<Id, Id> copied_;
    std::uint64_t made_bytes_ = 0;
    bool text_overflow_ = false;
};

} // namespace hb::engine
