#include "engine/scene/yaml_tree.hpp"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <sstream>
#include <unordered_map>

namespace hb::engine {

namespace {
TextPos pos_of(const YAML::Mark& m) {
    return {m.line + 1, m.column + 1};
}
} // namespace

class YamlTreeBuilder : public YAML::EventHandler {
public:
    explicit YamlTreeBuilder(YamlTree& tree) : tree_(tree) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        YamlTree::Node n;
        n.kind = YamlTree::Kind::Null;
        n.pos = pos_of(mark);
        // yaml-cpp marks an empty value at the start of the next line; its key is the
        // better place to point at.
        if (!open_.empty() && open_.back().kind == YamlTree::Kind::Map && open_.back().children.size() % 2 == 1)
            n.pos = tree_.nodes_[open_.back().children.back()].pos;
        finish(std::move(n), anchor);
    }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        auto it = anchors_.find(anchor);
        if (it == anchors_.end()) throw YAML::ParserException(mark, "an alias to a collection that contains it");
        attach(it->second);
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& value) override {
        YamlTree::Node n;
        n.kind = YamlTree::Kind::Scalar;
        n.pos = pos_of(mark);
        n.plain = tag == "?" || tag.empty();
        n.has_dollar = value.find('$') != std::string::npos;
        n.text = value;
        finish(std::move(n), anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open_.push_back({YamlTree::Kind::Sequence, pos_of(mark), anchor, {}});
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open_.push_back({YamlTree::Kind::Map, pos_of(mark), anchor, {}});
    }
    void OnMapEnd() override { close(); }

    bool done() const { return has_root_; }

private:
    struct Open {
        YamlTree::Kind kind;
        TextPos pos;
        YAML::anchor_t anchor;
        std::vector<YamlTree::Id> children;
    };

    void finish(YamlTree::Node n, YAML::anchor_t anchor) {
        auto id = static_cast<YamlTree::Id>(tree_.nodes_.size());
        tree_.nodes_.push_back(std::move(n));
        if (anchor) anchors_[anchor] = id;
        attach(id);
    }
    void attach(YamlTree::Id id) {
        if (open_.empty()) {
            tree_.root_ = id;
            has_root_ = true;
        } else {
            open_.back().children.push_back(id);
        }
    }
    void close() {
        Open o = std::move(open_.back());
        open_.pop_back();
        YamlTree::Id id = tree_.add_container(o.kind, o.pos, o.children);
        if (o.anchor) anchors_[o.anchor] = id;
        attach(id);
    }

    YamlTree& tree_;
    std::vector<Open> open_;
    std::unordered_map<YAML::anchor_t, YamlTree::Id> anchors_;
    bool has_root_ = false;
};

std::optional<YamlTree> YamlTree::parse(std::string_view text, DiagnosticLog& log) {
    YamlTree tree;
    // A string stream over a copy: yaml-cpp reads from an istream.
    std::istringstream in{std::string(text)};
    tree.nodes_.reserve(text.size() / 8); // about one node per short line's worth of text
    try {
        YAML::Parser parser(in);
        YamlTreeBuilder builder(tree);
        if (!parser.HandleNextDocument(builder) || !builder.done()) {
            tree.root_ = tree.add_container(Kind::Map, {1, 1}, {});
            return tree;
        }
        struct Ignore : YAML::EventHandler {
            void OnDocumentStart(const YAML::Mark&) override {}
            void OnDocumentEnd() override {}
            void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
            void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
            void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
            void OnSequenceStart(const YAML::Mark& m, const std::string&, YAML::anchor_t,
                                 YAML::EmitterStyle::value) override {
                second = second ? second : std::optional<TextPos>(pos_of(m));
            }
            void OnSequenceEnd() override {}
            void OnMapStart(const YAML::Mark& m, const std::string&, YAML::anchor_t,
                            YAML::EmitterStyle::value) override {
                second = second ? second : std::optional<TextPos>(pos_of(m));
            }
            void OnMapEnd() override {}
            std::optional<TextPos> second;
        } rest;
        if (parser.HandleNextDocument(rest)) {
            log.error(rest.second.value_or(TextPos{}),
                      "a scene file holds one YAML document; a second one begins here");
            return std::nullopt;
        }
    } catch (const YAML::Exception& e) {
        TextPos pos = e.mark.is_null() ? TextPos{} : pos_of(e.mark);
        log.error(pos, "YAML syntax error: " + e.msg);
        return std::nullopt;
    }
    return tree;
}

bool YamlTree::is_null(Id id) const {
    const Node& n = nodes_[id];
    if (n.kind == Kind::Null) return true;
    if (n.kind != Kind::Scalar || !n.plain) return false;
    return n.text == "~" || n.text == "null" || n.text == "Null" || n.text == "NULL";
}

std::optional<YamlTree::Id> YamlTree::find(Id map, std::string_view k) const {
    const Node& n = nodes_[map];
    if (n.kind != Kind::Map) return std::nullopt;
    for (std::uint32_t i = 0; i < n.size; ++i)
        if (nodes_[key(map, i)].text == k) return value(map, i);
    return std::nullopt;
}

YamlTree::Id YamlTree::add_scalar(std::string text, TextPos pos, bool plain) {
    Node n;
    n.kind = Kind::Scalar;
    n.pos = pos;
    n.plain = plain;
    n.text = std::move(text);
    nodes_.push_back(std::move(n));
    return static_cast<Id>(nodes_.size() - 1);
}

YamlTree::Id YamlTree::add_invalid(TextPos pos) {
    Node n;
    n.kind = Kind::Null;
    n.pos = pos;
    n.invalid = true;
    nodes_.push_back(std::move(n));
    return static_cast<Id>(nodes_.size() - 1);
}

YamlTree::Id YamlTree::add_container(Kind kind, TextPos pos, const std::vector<Id>& children) {
    Node n;
    n.kind = kind;
    n.pos = pos;
    n.first = static_cast<std::uint32_t>(links_.size());
    n.size = static_cast<std::uint32_t>(kind == Kind::Map ? children.size() / 2 : children.size());
    for (Id c : children) {
        links_.push_back(c);
        n.has_dollar = n.has_dollar || nodes_[c].has_dollar;
    }
    nodes_.push_back(std::move(n));
    return static_cast<Id>(nodes_.size() - 1);
}

} // namespace hb::engine
