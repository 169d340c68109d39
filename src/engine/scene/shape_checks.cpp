/*
 * Turns nodes of the parsed tree into typed values, or reports what was found instead and returns
 * nothing. Each reader first asks the node's kind or a scalar_ helper, and hands a mismatch to
 * fail, which stays silent for a node already marked invalid. An empty or false result therefore
 * means the caller has nothing more to report. The readers build on each other: colours and
 * vectors go through read_numbers, and that through read_float, so the message comes from the
 * innermost check that failed and points at its node.
 */
#include "engine/scene/shape_checks.hpp"

#include <algorithm>
#include <cctype>

namespace hb::engine {

using Kind = YamlTree::Kind;

// emplace leaves an existing entry as it is, so a third use of a name is still pointed at the
// first one, not at the second.
std::optional<TextPos> first_place(std::unordered_map<std::string, TextPos>& seen, const std::string& name,
                                   TextPos pos) {
    auto [it, fresh] = seen.emplace(name, pos);
    return fresh ? std::nullopt : std::optional<TextPos>(it->second);
}

// Reporting does not mark the node invalid: a second call for the same node logs a second error,
// so a caller stops at its first failure.
void ShapeChecks::fail(Id node, std::string message) {
    if (!tree_.node(node).invalid) log_.error(tree_.pos(node), std::move(message));
}

// The result says whether the name is a repeat, even when fail kept quiet, so that the caller
// skips the entry in both cases.
bool ShapeChecks::repeats(Id node, std::string_view what, const std::string& name, std::optional<TextPos> first) {
    if (!first) return false;
    fail(node, "duplicate " + std::string(what) + " " + in_quotes(name) + " (first at " + pos_text(*first) + ")");
    return true;
}

bool ShapeChecks::require_settings(Id v, const std::string& what) {
    if (tree_.kind(v) == Kind::Map) return true;
    // Both tests are needed: a readable `false` is a filled optional too, and it must go on to the
    // error.
    if (auto b = scalar_bool(tree_, v); b && *b) return true;
    fail(v, what + ": expected a map of settings (or true for the defaults), found " + describe_node(tree_, v));
    return false;
}

bool ShapeChecks::require_map(Id v, const std::string& what) {
    if (tree_.kind(v) == Kind::Map) return true;
    fail(v, what + ": expected a map, found " + describe_node(tree_, v));
    return false;
}

std::optional<bool> ShapeChecks::read_bool(Id v, const std::string& what) {
    // This tests whether there is a value, not which one: `false` in the file is returned as an
    // answer.
    if (auto b = scalar_bool(tree_, v)) return b;
    fail(v, what + ": expected true or false, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<int> ShapeChecks::read_int(Id v, const std::string& what) {
    if (auto i = scalar_int(tree_, v)) return i;
    fail(v, what + ": expected a whole number, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<float> ShapeChecks::read_float(Id v, const std::string& what) {
    if (auto f = scalar_float(tree_, v)) return f;
    fail(v, what + ": expected a number, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<float> ShapeChecks::read_float_at_least(Id v, const std::string& what, float min, bool exclusive) {
    auto f = read_float(v, what);
    if (!f) return f;
    // With min 0, a value of 0 passes the plain check and fails the exclusive one.
    if (exclusive ? *f <= min : *f < min) {
        std::string rule =
            exclusive ? " must be above " + number_text(min)
                      : (min == 0 ? std::string(" must not be negative") : " must be at least " + number_text(min));
        fail(v, what + rule + ", found " + tree_.text(v));
        return std::nullopt;
    }
    return f;
}

std::optional<std::string> ShapeChecks::read_string(Id v, const std::string& what) {
    // Other scalars pass as written, so an unquoted 12 is the text "12". An unquoted null is
    // refused, while a quoted "null" is a text.
    if (tree_.kind(v) == Kind::Scalar && !tree_.is_null(v)) return tree_.text(v);
    fail(v, what + ": expected a text, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<std::vector<float>> ShapeChecks::read_numbers(Id v, const std::string& what, std::size_t count) {
    if (tree_.kind(v) != Kind::Sequence || tree_.size(v) != count) {
        fail(v, what + ": expected a list of " + std::to_string(count) + " numbers, found " +
                    (tree_.kind(v) == Kind::Sequence ? "a list of " + std::to_string(tree_.size(v))
                                                     : describe_node(tree_, v)));
        return std::nullopt;
    }
    std::vector<float> out;
    for (std::uint32_t k = 0; k < count; ++k) {
        auto f = read_float(tree_.item(v, k), what);
        // The first bad element ends the list, already reported at its own place by read_float.
        if (!f) return std::nullopt;
        out.push_back(*f);
    }
    return out;
}

std::optional<Vec3> ShapeChecks::read_vec3(Id v, const std::string& what, bool non_negative) {
    auto n = read_numbers(v, what + " [x, y, z]", 3);
    if (!n) return std::nullopt;
    if (non_negative)
        for (std::uint32_t k = 0; k < 3; ++k)
            if ((*n)[k] < 0) {
                fail(tree_.item(v, k), what + " must not be negative, found " + tree_.text(tree_.item(v, k)));
                return std::nullopt;
            }
    return Vec3{(*n)[0], (*n)[1], (*n)[2]};
}

std::optional<Color> ShapeChecks::read_color(Id v, const std::string& what) {
    // YAML takes an unquoted # after a space as the start of a comment, so a colour written this
    // way needs quotes in the file.
    if (tree_.kind(v) == Kind::Scalar && !tree_.is_null(v) && !tree_.text(v).empty() && tree_.text(v)[0] == '#') {
        const std::string& s = tree_.text(v);
        // Every digit is checked before std::stoi sees it, since stoi throws on a text without
        // digits and would stop quietly at a bad second one.
        bool hex = (s.size() == 7 || s.size() == 9) &&
                   std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); });
        if (!hex) {
            fail(v, what + ": expected a colour #rrggbb or #rrggbbaa, found " + in_quotes(s));
            return std::nullopt;
        }
        // "#ff8000" reads ff, 80 and 00 at 1, 3 and 5: 1, 128 / 255 (about 0.5) and 0, with alpha
        // 1 as there is no fourth pair.
        auto byte = [&](std::size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        return Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    // Only a list of exactly four asks for four numbers; a list of five, or no list at all, is
    // reported as not being three.
    std::size_t n = tree_.kind(v) == Kind::Sequence ? tree_.size(v) : 0;
    auto c = read_numbers(v, what + " (a colour [r, g, b], [r, g, b, a] or #rrggbb)", n == 4 ? 4 : 3);
    if (!c) return std::nullopt;
    for (std::uint32_t k = 0; k < c->size(); ++k)
        if ((*c)[k] < 0 || (*c)[k] > 1) {
            fail(tree_.item(v, k), what + ": colour channels are 0 to 1, found " + tree_.text(tree_.item(v, k)));
            return std::nullopt;
        }
    return Color{(*c)[0], (*c)[1], (*c)[2], c->size() == 4 ? (*c)[3] : 1.0f};
}

} // namespace hb::engine
