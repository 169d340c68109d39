/*
 * Turns the paths recorded while reading a scene into the objects and behaviours they name,
 * writing the results into the plan itself. resolve first indexes the objects by parent and name,
 * then walks the references, checks the list lengths that depend on them, and last gives the
 * bindings the behaviour to call. That order matters, since the length checks and the bindings
 * read the targets that the references have filled in. Mistakes go to the log, and a path that
 * names no object leaves its reference without targets.
 */
#include "engine/scene/scene_resolver.hpp"

#include "engine/core/component_table.hpp"

#include "engine/scene/yaml_tree.hpp"
#include "engine/scene/yaml_values.hpp"

namespace hb::engine {

SceneResolver::SceneResolver(ScenePlan& plan, const ClassTable& classes, DiagnosticLog& log)
    : plan_(plan), classes_(classes), log_(log) {}

void SceneResolver::resolve(const std::vector<LengthCheck>& length_checks, std::uint64_t values) {
    values_ = values;
    std::size_t n = plan_.objects.size();
    children_.assign(n + 1, {});
    named_.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const PlannedObject& o = plan_.objects[i];
        // Index n stands for the top of the scene: with 4 objects, an object without a parent is
        // filed under 4, so lookups at the top and under an object work alike.
        std::uint32_t parent = o.parent == no_object ? static_cast<std::uint32_t>(n) : o.parent;
        children_[parent].push_back(i);
        // The key views the name inside plan_.objects, so objects must not be added, removed or
        // renamed until resolving is over. Two siblings of one name share an entry with count 2,
        // which resolve_ref refuses as ambiguous.
        Named& named = named_[Key{parent, o.name}];
        if (named.count++ == 0) named.first = i;
    }
    for (PlannedRef& r : plan_.refs) {
        log_.set_copy(r.copy);
        resolve_ref(r);
        if (too_many_) break;
    }

    for (const LengthCheck& c : length_checks) {
        const PlannedField& f = plan_.objects[c.object].behaviours[c.behaviour].fields[c.field];
        std::size_t count = 0;
        for (const PlannedValue& e : std::get<PlannedList>(f.value)) {
            auto* r = std::get_if<RefValue>(&e);
            count += r ? plan_.refs[r->ref].targets.size() : 1;
        }
        log_.set_copy(c.copy);
        if (count < c.min_length)
            log_.error(c.pos, c.what + " needs at least " + std::to_string(c.min_length) + " entries, found " +
                                  std::to_string(count) + " (with the children that /* names)");
    }
    // try_emplace keeps an entry that is already there, so a class maps to its first behaviour by
    // object index, then by place on the object.
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto& behaviours = plan_.objects[i].behaviours;
        for (std::uint32_t k = 0; k < behaviours.size(); ++k)
            first_of_class_.try_emplace(behaviours[k].cls, i, k);
    }
    for (PlannedBinding& b : plan_.bindings) {
        log_.set_copy(b.copy);
        resolve_binding(b);
    }
    log_.set_copy(0);
}

// Climbs from the object to its topmost parent, then joins the names in reverse, giving for
// example /House/Door. The root index has no object behind it and gives "/".
std::string SceneResolver::path_of(std::uint32_t object) const {
    if (object == no_object || object >= plan_.objects.size()) return "/";
    std::vector<std::uint32_t> chain;
    for (std::uint32_t i = object; i != no_object; i = plan_.objects[i].parent)
        chain.push_back(i);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        out += "/" + plan_.objects[*it].name;
    return out;
}

// Follows the path one part at a time; `at` is the object reached so far, or root for the top of
// the scene. With /House/Door as the base, ../Window goes up to House and then to its child
// Window, while /House starts from the top.
void SceneResolver::resolve_ref(PlannedRef& r) {
    auto root = static_cast<std::uint32_t>(plan_.objects.size());
    std::string_view path = r.path;
    std::uint32_t at = r.base;
    std::string_view rest;
    if (path == "self" || path == ".") {
        check_target(r, at);
        return;
    }
    if (path.front() == '/') {
        at = root;
        rest = path.substr(1);
    } else {
        rest = path;
    }
    auto fail = [&](const std::string& why) { log_.error(r.pos, r.what + ": " + why); };
    bool every_child = false;
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        bool last = slash == std::string_view::npos;
        // Both a//b and a/ give an empty part. So does "/" alone, which gets its own wording.
        if (part.empty()) {
            fail("the path " + in_quotes(r.path) + (path == "/" ? " names no object" : " has an empty part"));
            return;
        }
        if (part == "..") {
            if (at == root) {
                fail("the path " + in_quotes(r.path) + " goes above the root");
                return;
            }
            // A root object's parent is no_object, which is no index. Turned into root, it lets
            // the next part be looked up among the root objects and makes a further ".." fail.
            at = plan_.objects[at].parent == no_object ? root : plan_.objects[at].parent;
        } else if (part == "*") {
            if (!last || !r.allow_many) {
                fail("\"*\" (every child) may only end a path in a list, found " + in_quotes(r.path));
                return;
            }
            every_child = true;
        } else if (part != ".") {
            auto it = named_.find(Key{at, part});
            std::string where = at == root ? "" : path_of(at);
            if (it == named_.end()) {
                fail("no object at " + in_quotes(r.path) + " (" +
                     (at == root ? "no root object is named " + in_quotes(part)
                                 : where + " has no child named " + in_quotes(part)) +
                     ")");
                return;
            }
            if (it->second.count > 1) {
                fail("the path " + in_quotes(r.path) + " is ambiguous: " +
                     (at == root ? "there are " + std::to_string(it->second.count) + " root objects named "
                                 : where + " has " + std::to_string(it->second.count) + " children named ") +
                     in_quotes(part));
                return;
            }
            at = it->second.first;
        }
        if (last) break;
        rest = rest.substr(slash + 1);
    }
    if (every_child) {
        // The path stands for every child it names, in place of one value: a long list of
        // them under many children would otherwise make more targets than memory holds.
        // The path itself is counted already; the children past the first are new.
        if (std::size_t named = children_[at].size(); named > 1) values_ += named - 1;
        if (values_ > YamlTree::max_values) {
            fail("the paths ending in /* expand the scene to more than " + std::to_string(YamlTree::max_values) +
                 " values; " + YamlTree::values_limit_text());
            too_many_ = true;
            return;
        }
        // One message for the children that lack what the field needs, not one each.
        r.targets.reserve(r.targets.size() + children_[at].size());
        // With 5 children of which 2 lack the component, r gets 3 targets and one message that
        // names the first of the two and mentions 1 more. An object without children gives neither
        // targets nor a message here.
        std::size_t lacking = 0;
        std::uint32_t first = 0;
        for (std::uint32_t child : children_[at]) {
            if (auto k = target_of(r, child))
                r.targets.emplace_back(child, *k);
            else if (lacking++ == 0)
                first = child;
        }
        if (lacking > 0)
            log_.error(r.pos, lack_message(r, first) +
                                  (lacking > 1 ? " (and " + std::to_string(lacking - 1) +
                                                     " more of the children that " + in_quotes(r.path) + " names)"
                                               : std::string()));
        return;
    }
    // A path such as ".." from a root object stops at root, which is one past the end of
    // plan_.objects and must not reach check_target.
    if (at == root) {
        fail("the path " + in_quotes(r.path) + " names no object");
        return;
    }
    check_target(r, at);
}

void SceneResolver::check_target(PlannedRef& r, std::uint32_t object) {
    if (auto k = target_of(r, object))
        r.targets.emplace_back(object, *k);
    else
        log_.error(r.pos, lack_message(r, object));
}

// For a behaviour the result is the place of the first one that fits, and without a behaviour_type
// the object's first behaviour fits. Types are compared by value, because C++ does not promise a
// single type_info object per type.
std::optional<std::uint32_t> SceneResolver::target_of(const PlannedRef& r, std::uint32_t object) const {
    const PlannedObject& o = plan_.objects[object];
    if (r.kind == FieldKind::Object) return 0;
    if (r.kind == FieldKind::Behaviour) {
        for (std::uint32_t k = 0; k < o.behaviours.size(); ++k)
            if (!r.behaviour_type || *o.behaviours[k].cls->type == *r.behaviour_type) return k;
        return std::nullopt;
    }
    if (!has_component(o, r.kind)) return std::nullopt;
    return 0;
}

std::string SceneResolver::lack_message(const PlannedRef& r, std::uint32_t object) const {
    if (r.kind == FieldKind::Behaviour)
        return r.what + ": " + path_of(object) + " has no " + class_name_of(r.behaviour_type) + " behaviour";
    return r.what + ": " + path_of(object) + " has no " + std::string(field_kind_name(r.kind));
}

bool SceneResolver::has_component(const PlannedObject& o, FieldKind kind) const {
    // The qualified name is needed: unqualified, the call would find this member again and recurse
    // without end.
    return engine::has_component(o, kind);
}

std::string SceneResolver::class_name_of(const std::type_info* type) const {
    if (!type) return "behaviour";
    for (const auto& c : classes_.all())
        if (c->type && *c->type == *type) return c->name;
    // Reached when no class in the table has this type; the text of name() is up to the compiler
    // and may be mangled.
    return type->name();
}

// Needs the references resolved and first_of_class_ filled. A binding with a target takes the
// first target of its reference, both the object and the place of the behaviour on it.
void SceneResolver::resolve_binding(PlannedBinding& b) {
    if (b.target_ref) {
        const PlannedRef& r = plan_.refs[*b.target_ref];
        if (r.targets.empty()) return; // already reported
        b.target_object = r.targets.front().first;
        b.target_behaviour = r.targets.front().second;
        return;
    }
    // No target: the first behaviour of the class in scene order.
    if (auto it = first_of_class_.find(b.cls); it != first_of_class_.end()) {
        b.target_object = it->second.first;
        b.target_behaviour = it->second.second;
        return;
    }
    log_.error(b.pos,
               "no " + b.cls->name + " behaviour in this scene to call " + b.cls->name + "." + b.operation->name);
}

} // namespace hb::engine
