/*
 * Checks a scene's templates and turns their uses and grid repeats into plain node trees with the
 * parameters filled in, holding the scene to its limits on values and text. count_file sets the
 * running totals and read_table stores the templates; both come before the first use. begin_use
 * then checks one entry and gathers its parameters into a Use, enter opens it, make_copy builds
 * one copy per call, and leave closes it. Copies are added to the same tree as the file's own
 * nodes and share with the template whatever holds no parameter.
 */
#include "engine/scene/scene_templates.hpp"

#include <algorithm>
#include <cctype>

#include "engine/scene/yaml_values.hpp"

namespace hb::engine {

using Kind = YamlTree::Kind;

namespace {

// make_copy sets these four for each copy. read_table refuses them as parameter names, so a name
// in the environment has a single meaning.
constexpr std::array<std::string_view, 4> builtin_params{"index", "ix", "iy", "iz"};

bool is_param_char(char c) {
    // isalnum is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127; hence the cast.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace

// Starts the totals from the root node's counts; count_copy adds each accepted copy on top, so
// this has to run before the first copy is made.
void SceneTemplates::count_file() {
    values_ = tree_.node(tree_.root()).values;
    bytes_ = tree_.node(tree_.root()).bytes;
}

// A template that repeats a name, is no map or has no object is left out of templates_, while a
// bad parameter is only dropped from its template. The table must be complete before begin_use
// hands out pointers into it.
void SceneTemplates::read_table(Id v) {
    if (absent(v) || !require_map(v, "templates")) return;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id key = tree_.key(v, k), body = tree_.value(v, k);
        Template t;
        t.name = tree_.text(key);
        t.pos = tree_.pos(key);
        auto same =
            std::find_if(templates_.begin(), templates_.end(), [&](const Template& o) { return o.name == t.name; });
        if (repeats(key, "template name", t.name,
                    same != templates_.end() ? std::optional<TextPos>(same->pos) : std::nullopt))
            continue;
        if (!require_map(body, "template " + in_quotes(t.name))) continue;
        for_entries(body, "template key", {"params", "object"}, [&](std::string_view what, Id, Id value) {
            if (what == "object") {
                if (require_map(value, "template " + in_quotes(t.name) + " object")) t.object = value;
                return;
            }
            if (absent(value) || !require_map(value, "template " + in_quotes(t.name) + " params")) return;
            for (std::uint32_t p = 0; p < tree_.size(value); ++p) {
                Id pkey = tree_.key(value, p), pvalue = tree_.value(value, p);
                const std::string& pname = tree_.text(pkey);
                // all_of is true for an empty range, so the empty name needs its own test.
                bool ok = !pname.empty() && std::all_of(pname.begin(), pname.end(), is_param_char);
                if (!ok) {
                    fail(pkey, "template parameter names are letters, digits and _: " + in_quotes(pname));
                } else if (std::find(builtin_params.begin(), builtin_params.end(), pname) != builtin_params.end()) {
                    fail(pkey, in_quotes(pname) + " is set by each repeat and cannot be a template parameter");
                } else if (std::any_of(t.params.begin(), t.params.end(), [&](auto& q) { return q.name == pname; })) {
                    fail(pkey, "duplicate template parameter " + in_quotes(pname));
                } else {
                    // A parameter with a null value has no default, which makes it one that each
                    // use must give.
                    t.params.push_back({pname, tree_.is_null(pvalue) ? std::nullopt : std::optional<Id>(pvalue)});
                }
            }
        });
        if (!t.object) {
            log_.error(t.pos, "template " + in_quotes(t.name) + " has no object");
            continue;
        }
        templates_.push_back(std::move(t));
    }
}

// Returns null after a mistake in the entry. Parameter and axis mistakes are gathered in `ok`
// rather than ending the check at once, so that one run reports as many as it can.
std::optional<SceneTemplates::Use> SceneTemplates::begin_use(Id entry) {
    bool repeat = tree_.find(entry, "repeat").has_value();
    std::optional<Id> name_node, params, grid;
    auto take = [&](std::string_view k, Id, Id v) {
        if (k == "repeat" || k == "template") name_node = v;
        if (k == "params") params = v;
        if (k == "grid") grid = v;
    };
    if (repeat)
        for_entries(entry, "repeat key", {"repeat", "grid", "params"}, take);
    else
        for_entries(entry, "template use key", {"template", "params"}, take);
    if (!name_node) return std::nullopt;
    auto name = read_string(*name_node, repeat ? "repeat" : "template");
    if (!name) return std::nullopt;
    auto t = std::find_if(templates_.begin(), templates_.end(), [&](const Template& x) { return x.name == *name; });
    if (t == templates_.end()) {
        std::vector<std::string_view> known;
        for (const Template& x : templates_)
            known.push_back(x.name);
        fail(*name_node, "unknown template " + in_quotes(*name) + did_you_mean(*name, known));
        return std::nullopt;
    }
    // Set before the remaining checks, so a use that fails them still counts as a use.
    t->used = true;
    // The flag is up between enter and leave. If A's object uses B and B's object uses A, the
    // second use of A is met while A is still open, and is refused here instead of expanding
    // without end.
    if (t->expanding) {
        fail(*name_node, "template " + in_quotes(t->name) + " uses itself");
        return std::nullopt;
    }

    // The parameters: the defaults, then what this use gives.
    Env env;
    // Defaults go in first and given values replace them in place, so env holds one entry per
    // name.
    for (const auto& p : t->params)
        if (p.default_value) env.emplace_back(p.name, *p.default_value);
    bool ok = true;
    if (params && !absent(*params) && require_map(*params, "params")) {
        for (std::uint32_t k = 0; k < tree_.size(*params); ++k) {
            Id key = tree_.key(*params, k);
            const std::string& pname = tree_.text(key);
            auto declared = std::find_if(t->params.begin(), t->params.end(), [&](auto& p) { return p.name == pname; });
            if (declared == t->params.end()) {
                std::vector<std::string_view> known;
                for (const auto& p : t->params)
                    known.push_back(p.name);
                fail(key, "template " + in_quotes(t->name) + " has no parameter " + in_quotes(pname) +
                              did_you_mean(pname, known));
                ok = false;
                continue;
            }
            auto given = std::find_if(env.begin(), env.end(), [&](auto& e) { return e.first == declared->name; });
            if (given != env.end())
                given->second = tree_.value(*params, k);
            else
                env.emplace_back(declared->name, tree_.value(*params, k));
        }
    }
    // env now holds defaults and given values alike, so a declared name still missing has neither.
    for (const auto& p : t->params)
        if (std::none_of(env.begin(), env.end(), [&](auto& e) { return e.first == p.name; })) {
            fail(*name_node, "template " + in_quotes(t->name) + " needs the parameter " + in_quotes(p.name));
            ok = false;
        }

    std::array<Axis, 3> axes;
    if (repeat) {
        if (!grid) {
            fail(entry, "a repeat needs a grid (x, y, z: count, start, step)");
            return std::nullopt;
        }
        if (!require_map(*grid, "grid")) return std::nullopt;
        for_entries(*grid, "grid axis", {"x", "y", "z"}, [&](std::string_view k, Id, Id v) {
            // The letters x, y and z follow one another, so 'z' - 'x' picks slot 2.
            if (auto a = read_axis(v, k[0]))
                axes[static_cast<std::size_t>(k[0] - 'x')] = *a;
            else
                ok = false;
        });
    }
    if (!ok) return std::nullopt;
    Use use;
    // Points into templates_, so the table must not grow while a Use is alive.
    use.t = &*t;
    use.env = std::move(env);
    use.axes = axes;
    use.repeat = repeat;
    use.name_node = *name_node;
    // The cast makes the whole product a size_t. Counts of 3, 1 and 4 give 12 copies, and a count
    // of 0 on one axis gives none.
    use.total = static_cast<std::size_t>(axes[0].count) * axes[1].count * axes[2].count;
    use.body_name = tree_.find(*t->object, "name");
    // Set when the copies of a repeat would otherwise share a name: a body named Crate, or with no
    // name, needs a suffix, while Crate$index tells its copies apart by itself.
    use.suffix = repeat && !(use.body_name && tree_.node(*use.body_name).has_dollar);
    return use;
}

// Remembers where the use's own parameters end and which copy the log was on. It has to come
// before make_copy, which cuts env back to builtins_at, and be paired with leave, or the template
// would stay refused as using itself.
void SceneTemplates::enter(Use& use) {
    use.builtins_at = use.env.size();
    use.t->expanding = true;
    use.outer_copy = log_.copy();
}

void SceneTemplates::leave(Use& use) {
    use.t->expanding = false;
    log_.set_copy(use.outer_copy);
}

// Builds the copy for number k at grid cell ix, iy, iz. Null means that the scene has outgrown its
// limits, which is reported here.
std::optional<YamlTree::Id> SceneTemplates::make_copy(Use& use, std::size_t k, int ix, int iy, int iz) {
    Env& env = use.env;
    const Template& t = *use.t;
    const std::size_t total = use.total;
    TextPos at = tree_.pos(use.name_node);
    // Drops the index values of the copy before this one and keeps the use's own parameters.
    env.resize(use.builtins_at);
    // The last argument marks the text as plain. In YAML a plain 3 is a number and a quoted one is
    // text, so $index can stand where a number is wanted.
    env.emplace_back("index", tree_.add_scalar(std::to_string(k), at, true));
    env.emplace_back("ix", tree_.add_scalar(std::to_string(ix), at, true));
    env.emplace_back("iy", tree_.add_scalar(std::to_string(iy), at, true));
    env.emplace_back("iz", tree_.add_scalar(std::to_string(iz), at, true));
    // Set before the copy is made, so mistakes found while filling in parameters already carry its
    // number.
    log_.set_copy(++copies_);
    // Nodes remembered from another copy have that copy's parameter values filled in and must not
    // be reused.
    copied_.clear();
    made_bytes_ = 0;
    text_overflow_ = false;
    Id copy = instantiate(*t.object, env, t);
    // The first copy is tested as if all were made, the others one at a time. With 200 copies of
    // 30 values, copy 0 needs room for 6000 but adds 30, and so does each later one.
    if (!count_copy(copy, k == 0 ? total : 1)) {
        std::string copies = total == 1 ? "copy" : std::to_string(total) + " copies";
        fail(use.name_node,
             "the " + copies + " of template " + in_quotes(t.name) + (total == 1 ? " expands" : " expand") +
                 " the scene to more than " +
                 (values_ > YamlTree::max_values
                      ? std::to_string(YamlTree::max_values) + " values; " + YamlTree::values_limit_text()
                      : std::to_string(YamlTree::max_bytes >> 20) + " MiB of text; " + YamlTree::bytes_limit_text()));
        return std::nullopt;
    }
    return copy;
}

void SceneTemplates::warn_unused() {
    // A misspelt use leaves its template unused: no warning on top of that error.
    if (log_.errors() == 0)
        for (const Template& t : templates_)
            if (!t.used) log_.warning(t.pos, "template " + in_quotes(t.name) + " is never used");
}

bool SceneTemplates::count_copy(Id copy, std::size_t copies) {
    // Every copy of a repeat has the same values (only the texts of $index and the like
    // differ): the first tells whether they all fit, before any is read.
    const YamlTree::Node& n = tree_.node(copy);
    if (values_ + std::uint64_t(n.values) * copies > YamlTree::max_values ||
        bytes_ + std::uint64_t(n.bytes) * copies > YamlTree::max_bytes || text_overflow_) {
        // The refused amount is added all the same: it keeps the totals above the limit, so later
        // copies fail too, and it lets make_copy tell from values_ which limit was passed.
        values_ += std::uint64_t(n.values) * copies;
        // After an overflow the node holds an invalid entry in place of the long text, so its byte
        // count is too low; max_bytes + 1 puts the total over the limit regardless.
        bytes_ += text_overflow_ ? YamlTree::max_bytes + 1ull : std::uint64_t(n.bytes) * copies;
        return false;
    }
    values_ += n.values;
    bytes_ += n.bytes;
    return true;
}

// Null if a setting is wrong or the count is missing; a start or step that is not given keeps the
// default of Axis.
std::optional<SceneTemplates::Axis> SceneTemplates::read_axis(Id v, char axis) {
    std::string what = std::string("grid ") + axis;
    if (!require_map(v, what)) return std::nullopt;
    Axis a;
    bool counted = false, ok = true;
    for_entries(v, what + " setting", {"count", "start", "step"}, [&](std::string_view k, Id, Id value) {
        if (k == "count") {
            // Set even when the count turns out bad, so that its own message is not followed by
            // one saying that the count is missing.
            counted = true;
            auto c = read_int(value, what + " count");
            if (c && *c < 0) fail(value, what + " count must not be negative, found " + std::to_string(*c));
            // Bounded on each axis, so that the product of the three cannot overflow.
            if (c && *c > static_cast<int>(max_objects))
                fail(value, what + " count " + std::to_string(*c) + " is more than a scene holds (" +
                                std::to_string(max_objects) + " objects)");
            if (c && *c >= 0 && *c <= static_cast<int>(max_objects))
                a.count = *c;
            else
                ok = false;
        } else if (auto f = read_float(value, what + " " + std::string(k))) {
            (k == "start" ? a.start : a.step) = *f;
        } else {
            ok = false;
        }
    });
    if (!counted) {
        fail(v, what + " needs a count");
        return std::nullopt;
    }
    return ok ? std::optional<Axis>(a) : std::nullopt;
}

// Gives the node with its parameters filled in. A node without a $ is returned as it is and stays
// shared with the template, which relies on has_dollar covering everything beneath a node.
YamlTree::Id SceneTemplates::instantiate(Id node, const Env& env, const Template& t) {
    if (!tree_.node(node).has_dollar) return node;
    if (!tree_.node(node).aliased) return copy_node(node, env, t);
    // An aliased node can be reached by several ways but is copied once per copy. With 10 levels
    // that each name the next one twice, the lowest would otherwise be copied 1024 times.
    if (auto it = copied_.find(node); it != copied_.end()) return it->second;
    Id made = copy_node(node, env, t);
    copied_.emplace(node, made);
    return made;
}

YamlTree::Id SceneTemplates::copy_node(Id node, const Env& env, const Template& t) {
    // Copies, not a reference: the copies made below add nodes to the tree.
    const Kind kind = tree_.kind(node);
    const std::uint32_t size = tree_.size(node);
    const TextPos pos = tree_.pos(node);
    if (kind == Kind::Scalar) return substitute(node, env, t);
    std::vector<Id> children;
    bool changed = false;
    if (kind == Kind::Sequence) {
        for (std::uint32_t k = 0; k < size; ++k) {
            Id c = tree_.item(node, k);
            Id made = instantiate(c, env, t);
            changed = changed || made != c;
            children.push_back(made);
        }
    } else if (kind == Kind::Map) {
        for (std::uint32_t k = 0; k < size; ++k) {
            Id c = tree_.value(node, k);
            Id made = instantiate(c, env, t);
            changed = changed || made != c;
            // Keys are carried over as they stand; parameters are filled in only in values. The
            // list alternates key and value.
            children.push_back(tree_.key(node, k));
            children.push_back(made);
        }
    }
    // When no child was replaced the old node serves again, and the tree does not grow.
    return changed ? tree_.add_container(kind, pos, children) : node;
}

// Scans the text once and puts parameter values in place of $name and ${name}. A mistake gives an
// invalid node at the same position, so the rest of the copy can still be made.
YamlTree::Id SceneTemplates::substitute(Id node, const Env& env, const Template& t) {
    // Nodes are added only on the way out, so reading through `n` is safe until then.
    const YamlTree::Node& n = tree_.node(node);
    const std::string& s = n.text;
    auto lookup = [&](std::string_view name) -> std::optional<Id> {
        for (const auto& [k, v] : env)
            if (k == name) return v;
        return std::nullopt;
    };
    auto unknown = [&](std::string_view name) {
        std::vector<std::string_view> known(builtin_params.begin(), builtin_params.end());
        for (const auto& p : t.params)
            known.push_back(p.name);
        fail(node, "unknown template parameter $" + std::string(name) + " in template " + in_quotes(t.name) +
                       did_you_mean(name, known));
        return tree_.add_invalid(n.pos);
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '$') {
            out += s[i];
            continue;
        }
        // A doubled dollar stands for one: $$5 becomes $5.
        if (i + 1 < s.size() && s[i + 1] == '$') {
            out += '$';
            ++i;
            continue;
        }
        std::string_view name;
        // The last character of the reference, either the closing brace or the end of the name, so
        // that the loop's ++i goes on just behind it.
        std::size_t end;
        if (i + 1 < s.size() && s[i + 1] == '{') {
            end = s.find('}', i + 2);
            if (end == std::string::npos) {
                fail(node, "unclosed ${ in " + in_quotes(s));
                return tree_.add_invalid(n.pos);
            }
            name = std::string_view(s).substr(i + 2, end - i - 2);
        } else {
            // A bare name runs as far as it can: $ix_a asks for a parameter ix_a, and ${ix}_a is
            // the way to put text right after ix. In Crate_$ix! the scan stops at 9, and the step
            // back leaves `end` at 8, on the x.
            end = i + 1;
            while (end < s.size() && is_param_char(s[end]))
                ++end;
            name = std::string_view(s).substr(i + 1, end - i - 1);
            --end;
        }
        if (name.empty()) {
            fail(node, "a $ starts a template parameter ($name or ${name}); write $$ for a dollar sign");
            return tree_.add_invalid(n.pos);
        }
        auto value = lookup(name);
        if (!value) return unknown(name);
        if (i == 0 && end + 1 == s.size()) return *value; // the whole value: keeps lists, maps and numbers
        if (tree_.node(*value).invalid) return tree_.add_invalid(n.pos); // its mistake is reported
        if (tree_.kind(*value) != Kind::Scalar) {
            fail(node, "parameter $" + std::string(name) + " holds " + describe_node(tree_, *value) +
                           " and cannot be part of a text");
            return tree_.add_invalid(n.pos);
        }
        // A text that parameters put into parameters grows with every template that hands
        // it on: stop at what one text, and then the scene, may hold (the copy reports that).
        std::size_t longer = out.size() + tree_.text(*value).size();
        if (longer > YamlTree::max_text_bytes) {
            fail(node, "the text made from template parameters here is longer than " +
                           std::to_string(YamlTree::max_text_bytes >> 20) + " MiB; a text is at most " +
                           std::to_string(YamlTree::max_text_bytes >> 20) + " MiB");
            return tree_.add_invalid(n.pos);
        }
        // bytes_ grows only once a copy is complete, so made_bytes_ stands in for the texts this
        // copy has made so far. No message is logged here; the flag makes count_copy refuse the
        // copy, and make_copy reports it once.
        if (bytes_ + made_bytes_ + longer > YamlTree::max_bytes) {
            text_overflow_ = true;
            return tree_.add_invalid(n.pos);
        }
        // The inserted text is not scanned again, so a $ inside a parameter's value comes through
        // unchanged.
        out += tree_.text(*value);
        i = end;
    }
    made_bytes_ += out.size();
    // The new text keeps the plain flag of the old one: with ix at 2, an unquoted 1$ix becomes a
    // plain 12, while a quoted one stays quoted text.
    return tree_.add_scalar(std::move(out), n.pos, n.plain);
}

} // namespace hb::engine
