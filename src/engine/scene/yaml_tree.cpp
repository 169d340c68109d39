/*
 * Reads one YAML document into a flat array of nodes that name each other by index. parse first
 * refuses control bytes, then lets yaml-cpp send its events to YamlTreeBuilder, which keeps a
 * stack of the lists and maps still open and stores each when it closes, so children are stored
 * before their parent. An alias makes no node: it is one more link to the anchored node, but it is
 * counted at that node's full weight, so the limits hold for the document written out. A limit
 * passed inside an event is thrown as a Refusal, which parse turns into a logged error.
 */
#include "engine/scene/yaml_tree.hpp"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <yaml-cpp/depthguard.h>

#include <cstdio>
#include <sstream>
#include <unordered_map>

namespace hb::engine {

namespace {
// yaml-cpp counts lines and columns from 0, the messages from 1.
TextPos pos_of(const YAML::Mark& m) {
    return {m.line + 1, m.column + 1};
}

// A limit of the tree reached while reading: reported as it is, not as a syntax error.
struct Refusal {
    TextPos pos;
    std::string message;
};

// Added in 64 bits and held at the top: in 32 bits, 2^31 + 2^31 would wrap to 0, and a huge tree
// would look small to the limits.
std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b) {
    std::uint64_t sum = a + b;
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}

// The first control byte of the text (YAML allows tab and line ends only) with its place,
// which yaml-cpp otherwise reports as something else ("unknown escape character", a map
// value out of place) or takes into a quoted text.
std::optional<Refusal> control_byte(std::string_view text) {
    TextPos at{1, 1};
    // Unsigned matters: as a signed char, a byte of a UTF-8 character (0x80 and up) would be
    // negative and pass for a control byte.
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            std::string what = c == 0 ? "a NUL byte (0x00)" : std::string("the control byte ") + code;
            return Refusal{at, what + " in the text; a scene file holds no control bytes but tab and line ends"};
        }
        // Only \n starts a line, so \r\n counts as one line end.
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return std::nullopt;
}
} // namespace

std::string YamlTree::values_limit_text() {
    return "a scene holds at most " + std::to_string(max_values) + " values";
}

std::string YamlTree::bytes_limit_text() {
    return "a scene holds at most " + std::to_string(max_bytes >> 20) + " MiB of text";
}

// Values and bytes are summed, depth is the deepest child's plus one. A container starting at
// depth 1 goes to 2 for a child of depth 1 and to 4 for one of depth 3; a shallower child after
// that changes nothing.
void YamlTree::add_weight(Node& to, const Node& child) {
    to.values = saturating_add(to.values, child.values);
    to.bytes = saturating_add(to.bytes, child.bytes);
    if (child.depth >= to.depth && child.depth < UINT16_MAX) to.depth = static_cast<std::uint16_t>(child.depth + 1);
}

// Takes yaml-cpp's events in document order. Keys and values arrive alike, so the children of an
// open map alternate key, value, key, value, and only the position in that row tells them apart.
class YamlTreeBuilder : public YAML::EventHandler {
public:
    explicit YamlTreeBuilder(YamlTree& tree) : tree_(tree) {}

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    // For a key with nothing after it, the open map holds an odd number of children, the last
    // being that key, whose place the null takes. A null that is itself a key finds an even number
    // and keeps its own mark.
    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        count(mark, 1, 0, "the file holds more than ");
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
        // An anchor is entered only once its node is finished, so an alias inside its own
        // collection is not found here. That keeps the tree free of cycles, which a recursive walk
        // would never leave.
        auto it = anchors_.find(anchor);
        if (it == anchors_.end()) throw YAML::ParserException(mark, "an alias to a collection that contains it");
        YamlTree::Node& target = tree_.nodes_[it->second];
        target.aliased = true;
        // Written out here, the alias nests its lists and maps inside the ones open around it.
        if (open_.size() + target.depth > YamlTree::max_depth)
            throw Refusal{pos_of(mark), "lists and maps nest more than " + std::to_string(YamlTree::max_depth) +
                                            " deep here (aliases written out); a scene file nests at most " +
                                            std::to_string(YamlTree::max_depth)};
        // The target's whole weight is added each time: ten aliases to a node that stands for 100
        // values add 1000, though the node is stored once.
        count(mark, target.values, target.bytes, "the aliases expand the file to more than ");
        attach(it->second);
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& value) override {
        YamlTree::Node n;
        n.kind = YamlTree::Kind::Scalar;
        n.pos = pos_of(mark);
        // yaml-cpp gives an unquoted scalar the tag "?" and a quoted one "!". is_null relies on
        // this to tell a null from the text "null".
        n.plain = tag == "?" || tag.empty();
        n.has_dollar = value.find('$') != std::string::npos;
        n.text = value;
        n.bytes = saturating_add(0, value.size());
        // Counted before it is stored, so the scalar that passes a limit never enters the tree.
        count(mark, 1, value.size(), "the file holds more than ");
        finish(std::move(n), anchor);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(YamlTree::Kind::Sequence, mark, anchor);
    }
    void OnSequenceEnd() override { close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(YamlTree::Kind::Map, mark, anchor);
    }
    void OnMapEnd() override { close(); }

    bool done() const { return has_root_; }

private:
    // A list or map whose end has not come yet. Its children wait here because its links must lie
    // side by side in links_, and the containers nested in it write theirs first.
    struct Open {
        YamlTree::Kind kind;
        TextPos pos;
        YAML::anchor_t anchor;
        std::vector<YamlTree::Id> children;
    };

    // The depth is tested at the start event, before the push: with max_depth containers open, one
    // more is refused. The container itself counts as one value here, its children as they arrive.
    void open(YamlTree::Kind kind, const YAML::Mark& mark, YAML::anchor_t anchor) {
        if (open_.size() >= YamlTree::max_depth)
            throw Refusal{pos_of(mark), "lists and maps nest more than " + std::to_string(YamlTree::max_depth) +
                                            " deep here; a scene file nests at most " +
                                            std::to_string(YamlTree::max_depth)};
        count(mark, 1, 0, "the file holds more than ");
        open_.push_back({kind, pos_of(mark), anchor, {}});
    }
    // What the document stands for so far, every alias written out.
    void count(const YAML::Mark& mark, std::uint64_t values, std::uint64_t bytes, const char* what) {
        // The totals cannot wrap before they are tested: they have 64 bits, an alias adds at most
        // UINT32_MAX to each, and the first sum past its limit throws.
        values_ += values;
        bytes_ += bytes;
        if (values_ > YamlTree::max_values)
            throw Refusal{pos_of(mark), what + std::to_string(YamlTree::max_values) + " values here; " +
                                            YamlTree::values_limit_text()};
        if (bytes_ > YamlTree::max_bytes)
            throw Refusal{pos_of(mark), what + std::to_string(YamlTree::max_bytes >> 20) + " MiB of text here; " +
                                            YamlTree::bytes_limit_text()};
    }
    void finish(YamlTree::Node n, YAML::anchor_t anchor) {
        auto id = static_cast<YamlTree::Id>(tree_.nodes_.size());
        tree_.nodes_.push_back(std::move(n));
        // An anchor of 0 is yaml-cpp's sign for a node without one.
        if (anchor) anchors_[anchor] = id;
        attach(id);
    }
    // With no container open, the node is the document's root.
    void attach(YamlTree::Id id) {
        if (open_.empty()) {
            tree_.root_ = id;
            has_root_ = true;
        } else {
            open_.back().children.push_back(id);
        }
    }
    void close() {
        // Moved out and popped first, so that attach puts the finished container into its parent's
        // children and not into its own.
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
    std::uint64_t values_ = 0, bytes_ = 0;
};

// An empty result means that an error has been logged. A text without a document is no error.
std::optional<YamlTree> YamlTree::parse(std::string_view text, DiagnosticLog& log) {
    YamlTree tree;
    if (auto refused = control_byte(text)) {
        log.error(refused->pos, refused->message);
        return std::nullopt;
    }
    // A string stream over a copy: yaml-cpp reads from an istream.
    std::istringstream in{std::string(text)};
    tree.nodes_.reserve(text.size() / 8); // about one node per short line's worth of text
    try {
        YAML::Parser parser(in);
        YamlTreeBuilder builder(tree);
        // An empty file, or one of comments only, becomes an empty map, so readers of the root
        // find a map as they do in a file with entries.
        if (!parser.HandleNextDocument(builder) || !builder.done()) {
            tree.root_ = tree.add_container(Kind::Map, {1, 1}, {});
            return tree;
        }
        // Reads on after the first document only to learn whether another follows and where its
        // first list or map starts. A second document that is a lone scalar leaves no place, and
        // the error then carries a default one.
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
        // A syntax error in the second document throws out of this call and is reported as such,
        // in place of the message below.
        if (parser.HandleNextDocument(rest)) {
            log.error(rest.second.value_or(TextPos{}),
                      "a scene file holds one YAML document; a second one begins here");
            return std::nullopt;
        }
    } catch (const Refusal& r) {
        // A Refusal is no YAML::Exception, so the handlers below would not catch it.
        log.error(r.pos, r.message);
        return std::nullopt;
    } catch (const YAML::DeepRecursion& e) {
        // Its own depth guard, deeper than max_depth: kept for a yaml-cpp that counts
        // differently. Its mark is where the scanner had got to, not where the nesting began.
        log.error(e.mark.is_null() ? TextPos{} : pos_of(e.mark),
                  "lists and maps nest too deep; a scene file nests at most " + std::to_string(max_depth));
        return std::nullopt;
    } catch (const YAML::Exception& e) {
        // The other yaml-cpp errors, with the one OnAlias throws. DeepRecursion derives from this
        // type too, so its handler has to come before this one.
        TextPos pos = e.mark.is_null() ? TextPos{} : pos_of(e.mark);
        log.error(pos, "YAML syntax error: " + e.msg);
        return std::nullopt;
    }
    return tree;
}

// Also true for a node made by add_invalid, whose kind is Null; a caller that wants only what was
// left out must test `invalid` as well, as ShapeChecks::absent does.
bool YamlTree::is_null(Id id) const {
    const Node& n = nodes_[id];
    if (n.kind == Kind::Null) return true;
    if (n.kind != Kind::Scalar || !n.plain) return false;
    return n.text == "~" || n.text == "null" || n.text == "Null" || n.text == "NULL";
}

// Looks through the entries in order, so the first one wins when a key is given twice. A node that
// is no map simply has no such key.
std::optional<YamlTree::Id> YamlTree::find(Id map, std::string_view k) const {
    const Node& n = nodes_[map];
    if (n.kind != Kind::Map) return std::nullopt;
    for (std::uint32_t i = 0; i < n.size; ++i)
        if (nodes_[key(map, i)].text == k) return value(map, i);
    return std::nullopt;
}

// The new id stays good as the tree grows, but push_back may move the nodes, so references to a
// node or its text must not be held across the add_ calls. Unlike OnScalar, this does not look for
// a $ in the text.
YamlTree::Id YamlTree::add_scalar(std::string text, TextPos pos, bool plain) {
    Node n;
    n.kind = Kind::Scalar;
    n.pos = pos;
    n.plain = plain;
    // The size is taken before the move on the next line empties `text`.
    n.bytes = saturating_add(0, text.size());
    n.text = std::move(text);
    nodes_.push_back(std::move(n));
    return static_cast<Id>(nodes_.size() - 1);
}

// Stands where a value was already reported as wrong: ShapeChecks::fail logs nothing for it.
YamlTree::Id YamlTree::add_invalid(TextPos pos) {
    Node n;
    n.kind = Kind::Null;
    n.pos = pos;
    n.invalid = true;
    nodes_.push_back(std::move(n));
    return static_cast<Id>(nodes_.size() - 1);
}

// The children must be in the tree already. For a map they alternate key and value, and size
// counts entries: six ids make six links and a size of 3.
YamlTree::Id YamlTree::add_container(Kind kind, TextPos pos, const std::vector<Id>& children) {
    Node n;
    n.kind = kind;
    n.pos = pos;
    n.depth = 1;
    n.first = static_cast<std::uint32_t>(links_.size());
    n.size = static_cast<std::uint32_t>(kind == Kind::Map ? children.size() / 2 : children.size());
    for (Id c : children) {
        links_.push_back(c);
        // One marked child marks its container, and so on up to the root.
        n.has_dollar = n.has_dollar || nodes_[c].has_dollar;
        // A child linked twice is added twice, which is how aliases weigh as if written out.
        add_weight(n, nodes_[c]);
    }
    nodes_.push_back(std::move(n));
    return static_cast<Id>(nodes_.size() - 1);
}

} // namespace hb::engine
