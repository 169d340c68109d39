#pragma once
// A YAML document as a tree of nodes with their positions, read with yaml-cpp's event
// parser. Scene files need every value's line and column for their diagnostics, duplicate
// keys kept (each reader names what is duplicated), and cheap copies of template bodies.
//
// An alias shares the node of its anchor, so a short file can stand for a huge tree (ten
// aliases to a list of ten aliases ...). Each node knows the size of the tree it stands
// for, and a document is refused, at the place where it happens, once it would stand for
// more than a scene can hold; so is nesting past what the readers' recursion should take.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/diagnostic_log.hpp"

namespace hb::engine {

class YamlTree {
public:
    enum class Kind : std::uint8_t { Null, Scalar, Sequence, Map };
    using Id = std::uint32_t;

    struct Node {
        Kind kind = Kind::Null;
        bool plain = true;       // a scalar written without quotes or block style
        bool has_dollar = false; // a '$' somewhere in the node's scalars (a template value)
        bool invalid = false;    // stands for a value whose mistake is already reported
        bool aliased = false;    // an alias names it: reachable from more than one place
        // Lists and maps inside each other in the node, itself included, with every alias
        // written out (0 for a scalar): what the readers' recursion goes down.
        std::uint16_t depth = 0;
        TextPos pos;
        std::string text;        // scalars
        std::uint32_t first = 0; // children in links(): items, or key, value, key, value ...
        std::uint32_t size = 0;  // items, or entries of a map
        // What the node stands for with every alias written out: its values (itself and
        // everything under it, keys included) and the bytes of their texts. Capped at the
        // most a 32-bit count holds.
        std::uint32_t values = 1;
        std::uint32_t bytes = 0;
    };

    // The most a scene file may stand for, with every alias and template copy written out:
    // fifty values for each of the most objects a scene holds, and their texts.
    static constexpr std::uint32_t max_values = 10'000'000;
    static constexpr std::uint32_t max_bytes = 64u << 20;
    // One text made from template parameters: names, labels and paths are short, and a
    // text handed on from template to template grows with each.
    static constexpr std::uint32_t max_text_bytes = 1u << 20;
    // Lists and maps inside each other: the deepest scene of the game nests 16; an object
    // takes two levels (its map and its parent's children list).
    static constexpr std::size_t max_depth = 100;
    // "a scene holds at most ..." for messages.
    static std::string values_limit_text();
    static std::string bytes_limit_text();

    // The first document of `text`; null after a syntax error (reported to `log`).
    static std::optional<YamlTree> parse(std::string_view text, DiagnosticLog& log);

    Id root() const { return root_; }
    const Node& node(Id id) const { return nodes_[id]; }
    Kind kind(Id id) const { return nodes_[id].kind; }
    TextPos pos(Id id) const { return nodes_[id].pos; }
    const std::string& text(Id id) const { return nodes_[id].text; }
    bool is_null(Id id) const;
    std::uint32_t size(Id id) const { return nodes_[id].size; }
    Id item(Id seq, std::uint32_t k) const { return links_[nodes_[seq].first + k]; }
    Id key(Id map, std::uint32_t k) const { return links_[nodes_[map].first + 2 * k]; }
    Id value(Id map, std::uint32_t k) const { return links_[nodes_[map].first + 2 * k + 1]; }
    // The value of the first entry with this key.
    std::optional<Id> find(Id map, std::string_view key) const;

    // New nodes (template copies). Adding a node invalidates references to nodes (and to
    // their texts): hold ids across these calls, not references.
    Id add_scalar(std::string text, TextPos pos, bool plain);
    Id add_container(Kind kind, TextPos pos, const std::vector<Id>& children);
    Id add_invalid(TextPos pos);

private:
    friend class YamlTreeBuilder;
    static void add_weight(Node& to, const Node& child);
    std::vector<Node> nodes_;
    std::vector<Id> links_;
    Id root_ = 0;
};

} // namespace hb::engine
