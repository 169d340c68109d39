/*
 * Reads plain YAML scalars as typed values and words the parts of messages that tell what was
 * found instead. The three readers share one contract: a node that is not a scalar, or a scalar
 * that is not plain, gives nullopt, and reporting is left to the caller. describe_node runs two of
 * these readers itself, so its wording follows what they accept. Name suggestions rest on an edit
 * distance that ignores case.
 */
#include "engine/scene/yaml_values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/message_text.hpp"
#include "engine/core/number_text.hpp"

namespace hb::engine {

std::optional<int> scalar_int(const YamlTree& tree, YamlTree::Id id) {
    const YamlTree::Node& n = tree.node(id);
    if (n.kind != YamlTree::Kind::Scalar || !n.plain) return std::nullopt;
    std::string_view s = n.text;
    // from_chars takes a leading '-' but no '+', so the plus is dropped first and "+7" reads as 7.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up: "12px" stops at 'p' and "1.5" at the point, so neither is
    // an int. A number too large for int comes back with an error code and is refused here as
    // well.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<float> scalar_float(const YamlTree& tree, YamlTree::Id id) {
    const YamlTree::Node& n = tree.node(id);
    if (n.kind != YamlTree::Kind::Scalar || !n.plain) return std::nullopt;
    std::string_view s = n.text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // Words such as "nan" end here, before read_float sees them.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '-' || s.front() == '.'))
        return std::nullopt;
    float v = 0;
    if (!read_float(s, v)) return std::nullopt;
    return v;
}

std::optional<bool> scalar_bool(const YamlTree& tree, YamlTree::Id id) {
    const YamlTree::Node& n = tree.node(id);
    if (n.kind != YamlTree::Kind::Scalar || !n.plain) return std::nullopt;
    if (n.text == "true" || n.text == "True" || n.text == "TRUE") return true;
    if (n.text == "false" || n.text == "False" || n.text == "FALSE") return false;
    return std::nullopt;
}

std::string in_quotes(std::string_view s) {
    return quoted(s);
}

std::string pos_text(TextPos pos) {
    return std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

std::string describe_node(const YamlTree& tree, YamlTree::Id id) {
    if (tree.is_null(id)) return "nothing";
    const YamlTree::Node& n = tree.node(id);
    switch (n.kind) {
    case YamlTree::Kind::Sequence:
        return "a list";
    case YamlTree::Kind::Map:
        return "a map";
    default:
        break;
    }
    if (scalar_float(tree, id)) return "the number " + n.text;
    if (scalar_bool(tree, id)) return n.text;
    return "the text " + in_quotes(n.text);
}

namespace {
// Levenshtein distance kept in a single row: before step i, row[j] is the distance from the first
// i - 1 characters of a to the first j of b. "Cat" to "cart" gives 1, as case costs nothing and
// one letter is inserted.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal.
            std::size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}
} // namespace

std::string closest_name(std::string_view name, const std::vector<std::string_view>& candidates) {
    std::string_view best;
    // One more than the largest distance accepted: names of up to 8 characters allow 2 edits, one
    // of 12 allows 4. The strict comparison below keeps the earlier candidate on a tie.
    std::size_t best_distance = std::max<std::size_t>(2, name.size() / 3) + 1;
    for (std::string_view c : candidates) {
        std::size_t d = edit_distance(name, c);
        if (d < best_distance) {
            best = c;
            best_distance = d;
        }
    }
    return std::string(best);
}

std::string did_you_mean(std::string_view name, const std::vector<std::string_view>& candidates) {
    std::string best = closest_name(name, candidates);
    return best.empty() ? std::string() : " (did you mean " + in_quotes(best) + "?)";
}

} // namespace hb::engine
