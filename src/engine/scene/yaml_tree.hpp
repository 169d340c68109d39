#pragma once
// A YAML document as a tree of nodes with their positions, read with yaml-cpp's event
// parser. Scene files need every value's line and column for their diagnostics, duplicate
// keys kept (each reader names what is duplicated), and cheap copies of template bodies.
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
        TextPos pos;
        std::string text;        // scalars
        std::uint32_t first = 0; // children in links(): items, or key, value, key, value ...
        std::uint32_t size = 0;  // items, or entries of a map
    };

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
    std::vector<Node> nodes_;
    std::vector<Id> links_;
    Id root_ = 0;
};

} // namespace hb::engine
