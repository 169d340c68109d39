// The platform's scene objects, components and behaviours, on the current runtime.
#include <algorithm>

#include "engine/core/component_table.hpp"
#include "engine/core/runtime.hpp"
#include "platform/behaviour.hpp"
#include "platform/describe.hpp"

namespace hb {

using engine::ObjectData;
using engine::Runtime;

namespace {
// Null while no runtime is current. The accessors below then return a neutral value or do nothing
// instead of failing.
engine::World* world() {
    Runtime* rt = Runtime::current();
    return rt ? &rt->world() : nullptr;
}
// The liveness test behind the handles: null without a runtime, and null when the world finds
// nothing for the handle. A non-null result also proves that there is a current runtime, which is
// why callers go on to use world() and Runtime::current() unchecked after it.
ObjectData* data(SceneObject o) {
    engine::World* w = world();
    return w ? w->get(o) : nullptr;
}
} // namespace

// Other methods use this as a test as well: a null result means the id cannot be scheduled or
// listed.
Behaviour* resolve(BehaviourId id) {
    engine::World* w = world();
    return w ? w->resolve(id) : nullptr;
}

// ---- SceneObject

SceneObject::operator bool() const {
    return data(*this) != nullptr;
}

std::string SceneObject::name() const {
    ObjectData* o = data(*this);
    return o ? o->name : std::string();
}
std::string SceneObject::tag() const {
    ObjectData* o = data(*this);
    return o ? o->tag : std::string();
}
// Layer 0 is also the answer for an object that is gone; test the handle itself to tell the two
// apart.
int SceneObject::layer() const {
    ObjectData* o = data(*this);
    return o ? o->layer : 0;
}
bool SceneObject::active_self() const {
    ObjectData* o = data(*this);
    return o && o->active_self;
}
// data() has to come first: it checks the whole handle and guards the world() dereference, while
// the world call takes only the index and could not notice a stale generation.
bool SceneObject::active_in_hierarchy() const {
    return data(*this) && world()->active_in_hierarchy(index_);
}
void SceneObject::set_active(bool on) const {
    if (engine::World* w = world()) w->set_active(*this, on);
}
void SceneObject::destroy() const {
    if (engine::World* w = world()) w->destroy(*this);
}
void SceneObject::destroy_after(float seconds) const {
    if (data(*this)) Runtime::current()->scheduler().destroy_later(*this, seconds);
}
void SceneObject::keep_across_loads() const {
    ObjectData* o = data(*this);
    if (!o) return;
    // Only a root survives a load; a child is lifted to the root first.
    if (o->parent) world()->set_parent(*this, {});
    // Looks the object up again instead of using `o`, so nothing here depends on that pointer
    // staying good across set_parent.
    data(*this)->kept = true;
}
// A parent index of 0 means that the object is a root.
SceneObject SceneObject::parent() const {
    ObjectData* o = data(*this);
    return o && o->parent ? world()->handle(o->parent) : SceneObject();
}
// Stored child indices are turned into full handles, and those that no longer lead to an object
// are left out, so the result can be shorter than the stored list.
std::vector<SceneObject> SceneObject::children() const {
    std::vector<SceneObject> out;
    if (ObjectData* o = data(*this))
        for (std::uint32_t c : o->children)
            if (SceneObject h = world()->handle(c); data(h)) out.push_back(h);
    return out;
}
Vec3 SceneObject::position() const {
    return data(*this) ? world()->world_position(index_) : Vec3{};
}
void SceneObject::set_position(Vec3 p) const {
    if (data(*this)) world()->set_world_position(index_, p);
}
Quat SceneObject::rotation() const {
    return data(*this) ? world()->world_rotation(index_) : Quat{};
}
void SceneObject::set_rotation(Quat q) const {
    if (data(*this)) world()->set_world_rotation(index_, q);
}
// This is the local scale, whereas position() and rotation() give world values. A missing object
// reports 1, 1, 1, which changes nothing when multiplied in.
Vec3 SceneObject::scale() const {
    ObjectData* o = data(*this);
    return o ? o->local_scale : Vec3{1, 1, 1};
}
void SceneObject::set_scale(Vec3 s) const {
    if (ObjectData* o = data(*this)) {
        o->local_scale = s;
        // The scale is written straight into the object's data, so the world has to be told of the
        // change here; position and rotation go through the world's own setters.
        world()->changed(index_);
    }
}
// The current rotation is handed over as the fallback, so the object keeps its facing when the
// target is at its own position or lies straight along `up`.
void SceneObject::look_at(Vec3 target, Vec3 up) const {
    if (!data(*this)) return;
    set_rotation(look_rotation(target - position(), up, rotation()));
}

// Collects ids depth first with an explicit stack, a parent before its children. If the object has
// children A and B, and A has a child C, the order is object, A, C, B.
std::vector<BehaviourId> SceneObject::behaviours(bool descend, bool include_inactive) const {
    std::vector<BehaviourId> out;
    engine::World* w = world();
    if (!w || !data(*this)) return out;
    std::vector<std::uint32_t> stack{index_};
    while (!stack.empty()) {
        std::uint32_t i = stack.back();
        stack.pop_back();
        const ObjectData& o = w->slot(i);
        if (!o.alive || o.destroyed) continue;
        // Skipping happens before the children are pushed, so an inactive or destroyed object
        // takes its whole subtree out of the result.
        if (!include_inactive && !w->active_in_hierarchy(i)) continue;
        for (std::uint32_t b : o.behaviours)
            if (BehaviourId id = w->behaviour_id(b); w->resolve(id)) out.push_back(id);
        if (!descend) break;
        // Pushed in reverse because the stack hands back the last entry first; this way siblings
        // come out in their stored order.
        for (auto it = o.children.rbegin(); it != o.children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

SceneObject instantiate(SceneObject original, Vec3 position, Quat rotation) {
    engine::World* w = world();
    return w ? w->instantiate(original, position, rotation) : SceneObject();
}

// Scans the world's order from the start and returns the first match, so with several objects of
// one tag the earliest wins. Destroyed and inactive objects are passed over. The cost grows with
// the number of objects in the world.
SceneObject find_with_tag(std::string_view tag) {
    engine::World* w = world();
    if (!w) return {};
    for (std::uint32_t i : w->order()) {
        const ObjectData& o = w->slot(i);
        if (!o.destroyed && o.tag == tag && w->active_in_hierarchy(i)) return w->handle(i);
    }
    return {};
}

std::vector<SceneObject> find_all_with_tag(std::string_view tag) {
    std::vector<SceneObject> out;
    engine::World* w = world();
    if (!w) return out;
    for (std::uint32_t i : w->order()) {
        const ObjectData& o = w->slot(i);
        if (!o.destroyed && o.tag == tag && w->active_in_hierarchy(i)) out.push_back(w->handle(i));
    }
    return out;
}

// `include_inactive` concerns the activity of the owning object. A behaviour's own enabled flag is
// not looked at, so disabled behaviours are listed in either case.
std::vector<BehaviourId> all_behaviours(bool include_inactive) {
    std::vector<BehaviourId> out;
    engine::World* w = world();
    if (!w) return out;
    for (BehaviourId id : w->behaviours_in_order()) {
        engine::BehaviourSlot* s = w->behaviour_slot(id);
        if (!s) continue;
        if (!include_inactive && !w->active_in_hierarchy(s->object)) continue;
        out.push_back(id);
    }
    return out;
}

// ---- Components

SceneObject ComponentHandle::object() const {
    // A component handle holds the index and generation of its object, so the object handle is
    // rebuilt from these two and returned only while it still leads somewhere.
    SceneObject o(index_, generation_);
    return data(o) ? o : SceneObject();
}

// For each pair this defines a lookup such as Collider_data and the handle's bool conversion. The
// lookup checks first the object, then whether it has the component, and points into the object's
// own data. The methods below repeat it on every call, and none keeps the pointer, so a handle
// whose object has gone turns harmlessly false.
#define HB_COMPONENT(Handle, member)                                                                                   \
    namespace {                                                                                                        \
    auto* Handle##_data(std::uint32_t i, std::uint32_t g) {                                                            \
        ObjectData* o = data(SceneObject(i, g));                                                                       \
        return o && o->member ? &*o->member : nullptr;                                                                 \
    }                                                                                                                  \
    }                                                                                                                  \
    Handle::operator bool() const {                                                                                    \
        return Handle##_data(index_, generation_) != nullptr;                                                          \
    }

HB_COMPONENT(Collider, collider)
HB_COMPONENT(RigidBody, rigid_body)
HB_COMPONENT(VehicleController, vehicle)
HB_COMPONENT(ChaseCamera, chase_camera)
HB_COMPONENT(Renderer, renderer)
HB_COMPONENT(Animator, animator)
HB_COMPONENT(ParticleEmitter, particles)
HB_COMPONENT(AudioSource, audio_source)
HB_COMPONENT(TextLabel, text)
HB_COMPONENT(Slider, slider)
HB_COMPONENT(Button, button)
HB_COMPONENT(Image, image)
#undef HB_COMPONENT

bool Collider::enabled() const {
    auto* c = Collider_data(index_, generation_);
    return c && c->enabled;
}
void Collider::set_enabled(bool on) const {
    // Only a real change is reported to the world; setting the value it already has costs nothing
    // further. RigidBody::set_kinematic follows the same pattern.
    if (auto* c = Collider_data(index_, generation_); c && c->enabled != on) {
        c->enabled = on;
        world()->changed(index_);
    }
}
bool Collider::is_trigger() const {
    auto* c = Collider_data(index_, generation_);
    return c && c->trigger;
}

bool RigidBody::kinematic() const {
    auto* b = RigidBody_data(index_, generation_);
    return b && b->kinematic;
}
void RigidBody::set_kinematic(bool on) const {
    if (auto* b = RigidBody_data(index_, generation_); b && b->kinematic != on) {
        b->kinematic = on;
        world()->changed(index_);
    }
}

bool VehicleController::enabled() const {
    auto* v = VehicleController_data(index_, generation_);
    return v && v->enabled;
}
void VehicleController::set_enabled(bool on) const {
    if (auto* v = VehicleController_data(index_, generation_)) v->enabled = on;
}
// Out-of-range input is limited, not refused: (1.5, -0.2, -3) is stored as throttle 1, brake 0,
// steer -1. Throttle may be negative, brake may not.
void VehicleController::set_input(float throttle, float brake, float steer) const {
    if (auto* v = VehicleController_data(index_, generation_)) {
        v->throttle = std::clamp(throttle, -1.0f, 1.0f);
        v->brake = std::clamp(brake, 0.0f, 1.0f);
        v->steer = std::clamp(steer, -1.0f, 1.0f);
    }
}
float VehicleController::speed_kmh() const {
    auto* v = VehicleController_data(index_, generation_);
    return v ? v->speed_kmh : 0;
}

// The handle comes back as it was stored, with no check that the followed object still exists, so
// test it before use.
SceneObject ChaseCamera::target() const {
    auto* c = ChaseCamera_data(index_, generation_);
    return c ? c->target : SceneObject();
}
void ChaseCamera::set_target(SceneObject followed) const {
    if (auto* c = ChaseCamera_data(index_, generation_)) c->target = followed;
}

bool Renderer::enabled() const {
    auto* r = Renderer_data(index_, generation_);
    return r && r->enabled;
}
void Renderer::set_enabled(bool on) const {
    if (auto* r = Renderer_data(index_, generation_)) r->enabled = on;
}
Material Renderer::shared_material() const {
    auto* r = Renderer_data(index_, generation_);
    return r ? r->material : Material{};
}
void Renderer::set_shared_material(Material m) const {
    if (auto* r = Renderer_data(index_, generation_)) r->material = m;
}

bool Animator::enabled() const {
    auto* a = Animator_data(index_, generation_);
    return a && a->enabled;
}
void Animator::set_enabled(bool on) const {
    if (auto* a = Animator_data(index_, generation_)) a->enabled = on;
}
// Records the trigger twice over: set_log takes every call, pending holds a name once until it is
// removed. Setting "jump" twice in a row adds two log entries but leaves one pending. The wake
// call then tells the animation system that this object has something to handle.
void Animator::set_trigger(std::string_view name) const {
    if (auto* a = Animator_data(index_, generation_)) {
        a->set_log.emplace_back(name);
        if (std::find(a->pending.begin(), a->pending.end(), name) == a->pending.end()) a->pending.emplace_back(name);
        Runtime::current()->animations().wake(index_);
    }
}
// Withdraws the trigger from pending only. The log keeps its entry, so triggers(), which returns
// the log, still lists it.
void Animator::reset_trigger(std::string_view name) const {
    if (auto* a = Animator_data(index_, generation_)) std::erase(a->pending, std::string(name));
}
std::vector<std::string> Animator::triggers() const {
    auto* a = Animator_data(index_, generation_);
    return a ? a->set_log : std::vector<std::string>{};
}

void ParticleEmitter::play() const {
    if (auto* p = ParticleEmitter_data(index_, generation_)) p->playing = true;
}
void ParticleEmitter::stop() const {
    if (auto* p = ParticleEmitter_data(index_, generation_)) p->playing = false;
}
bool ParticleEmitter::playing() const {
    auto* p = ParticleEmitter_data(index_, generation_);
    return p && p->playing;
}

void AudioSource::play_one_shot(AudioClip clip) const {
    if (!AudioSource_data(index_, generation_) || !clip) return;
    // The audio service may be null; the call then passes without a sound.
    if (auto* dev = Runtime::current()->services().audio) dev->play(clip, SceneObject(index_, generation_));
}

std::string TextLabel::text() const {
    auto* t = TextLabel_data(index_, generation_);
    return t ? t->text : std::string();
}
void TextLabel::set_text(std::string_view text) const {
    if (auto* t = TextLabel_data(index_, generation_)) t->text = std::string(text);
}

float Slider::value() const {
    auto* s = Slider_data(index_, generation_);
    return s ? s->value : 0;
}
void Slider::set_value(float v) const {
    auto* s = Slider_data(index_, generation_);
    if (!s) return;
    // std::clamp needs min <= max, so the slider's data must keep that order.
    float clamped = std::clamp(v, s->min, s->max);
    // Compared after clamping: with a maximum of 10 and the value already there, setting 12 calls
    // no binding. This also ends the loop when a binding sets its own slider to the same value
    // again.
    if (clamped == s->value) return;
    s->value = clamped;
    // A changed value calls the slider's bindings, as a UI slider does.
    std::vector<engine::Binding> bindings = s->on_value_changed;
    // Runs over a copy of the list, and `s` is not touched from here on, because a binding may run
    // code that alters this slider or its object. The new value is already stored, so bindings
    // that read the slider see it.
    for (const engine::Binding& b : bindings)
        Runtime::current()->invoke(b);
}
float Slider::min_value() const {
    auto* s = Slider_data(index_, generation_);
    return s ? s->min : 0;
}
float Slider::max_value() const {
    auto* s = Slider_data(index_, generation_);
    return s ? s->max : 0;
}

bool Button::interactable() const {
    auto* b = Button_data(index_, generation_);
    return b && b->interactable;
}
void Button::set_interactable(bool on) const {
    if (auto* b = Button_data(index_, generation_)) b->interactable = on;
}
// The listener is stored with its owner's id, not a pointer, so the owner can be looked up again
// later. Adding the same listener twice stores it twice; without the button component it is
// dropped silently.
void Button::add_click_listener(const Behaviour& owner, std::function<void()> listener) const {
    if (auto* b = Button_data(index_, generation_)) b->listeners.emplace_back(owner.id(), std::move(listener));
}

Sprite Image::sprite() const {
    auto* i = Image_data(index_, generation_);
    return i ? i->sprite : Sprite{};
}
void Image::set_sprite(Sprite s) const {
    if (auto* i = Image_data(index_, generation_)) i->sprite = s;
}

// Asset ids are looked up together with their kind, here and in the two methods below, so the kind
// passed must match the handle's type.
std::string Material::name() const {
    Runtime* rt = Runtime::current();
    return rt ? rt->assets().name(FieldKind::Material, id) : std::string();
}
std::string AudioClip::name() const {
    Runtime* rt = Runtime::current();
    return rt ? rt->assets().name(FieldKind::AudioClip, id) : std::string();
}
std::string Sprite::name() const {
    Runtime* rt = Runtime::current();
    return rt ? rt->assets().name(FieldKind::Sprite, id) : std::string();
}

// ---- Behaviour

void Behaviour::set_enabled(bool on) {
    enabled_ = on;
}

// The name is looked up at once, so an unknown operation, or one that takes an argument, is logged
// here and not when the delay has passed. Nothing is scheduled in that case.
void Behaviour::call_later(std::string_view operation, float seconds) {
    const OperationInfo* op = class_ ? class_->find_operation(operation) : nullptr;
    if (!op || op->arg != ArgKind::None) {
        log("Error: " + (class_ ? class_->name : std::string("?")) + " has no operation \"" + std::string(operation) +
            "\" without arguments to call later");
        return;
    }
    // resolve() succeeds only with a current runtime, so the scheduler can be reached without
    // another check.
    if (resolve(id_)) Runtime::current()->scheduler().call_later(id_, *op, seconds);
}

void Behaviour::cancel_call(std::string_view operation) {
    if (Runtime* rt = Runtime::current()) rt->scheduler().cancel_calls(id_, operation);
}

// Ownership of the routine moves to the scheduler, tied to this behaviour's id. Without a runtime,
// or when the id no longer resolves, the routine is not started and the handle is empty.
RoutineHandle Behaviour::start_routine(Routine routine) {
    Runtime* rt = Runtime::current();
    if (!rt || !resolve(id_)) return {};
    return rt->scheduler().start(id_, std::move(routine));
}

void Behaviour::stop_routine(RoutineHandle routine) {
    if (Runtime* rt = Runtime::current()) rt->scheduler().stop(routine);
}

// An exception that leaves a routine's body ends the program; it is not passed on to whoever
// resumes the routine.
void Routine::promise_type::unhandled_exception() {
    std::terminate();
}

// ---- The describe registry

const FieldInfo* ClassInfo::find_field(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
// The first operation of that name wins. The pointer leads into the class's own list, so it is
// good only as long as that list is unchanged.
const OperationInfo* ClassInfo::find_operation(std::string_view n) const {
    for (const OperationInfo& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}
const ClassInfo* ClassTable::find(std::string_view name) const {
    for (const auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}
// Goes through the fields of every registered class and calls the reset function of those that
// have one; the others keep their value.
void ClassTable::reset_globals() const {
    for (const auto& c : classes_)
        for (const FieldInfo& f : c->fields)
            if (f.reset) f.reset();
}

// These words end up in messages such as the one from check_component. The switch has no default,
// so a compiler that checks enums can point out a kind without a name.
std::string_view field_kind_name(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::String:
        return "string";
    case FieldKind::Object:
        return "object";
    case FieldKind::Behaviour:
        return "behaviour";
    case FieldKind::Collider:
        return "collider";
    case FieldKind::Animator:
        return "animator";
    case FieldKind::Slider:
        return "slider";
    case FieldKind::TextLabel:
        return "text label";
    case FieldKind::Renderer:
        return "renderer";
    case FieldKind::ParticleEmitter:
        return "particle emitter";
    case FieldKind::Button:
        return "button";
    case FieldKind::Image:
        return "image";
    case FieldKind::AudioSource:
        return "audio source";
    case FieldKind::Material:
        return "material";
    case FieldKind::AudioClip:
        return "sound clip";
    case FieldKind::Sprite:
        return "sprite";
    case FieldKind::Vec3:
        return "vector";
    case FieldKind::Quat:
        return "quaternion";
    }
    return "?";
}

namespace detail {
// An empty result means success; otherwise the text is the error, for example: object "Door" has
// no collider. The set functions below report in the same way.
std::string check_component(FieldKind kind, SceneObject obj) {
    ObjectData* o = data(obj);
    if (!o) return "the referenced object does not exist";
    bool has = has_component(*o, kind);
    if (!has) return "object \"" + o->name + "\" has no " + std::string(field_kind_name(kind));
    return {};
}
std::uint32_t find_asset(FieldKind kind, std::string_view name) {
    Runtime* rt = Runtime::current();
    return rt ? rt->assets().find(kind, name) : 0;
}
std::string asset_name(FieldKind kind, std::uint32_t id) {
    Runtime* rt = Runtime::current();
    return rt ? rt->assets().name(kind, id) : std::string();
}
} // namespace detail

// Defines a setter that takes only the exact type: an int is not accepted for a bool. On a
// mismatch `out` keeps its value and the error text is returned.
#define HB_SCALAR_SET(Type, Expect)                                                                                    \
    std::string FieldTraits<Type>::set(Type& out, const Value& v) {                                                    \
        if (auto* x = std::get_if<Type>(&v)) {                                                                         \
            out = *x;                                                                                                  \
            return {};                                                                                                 \
        }                                                                                                              \
        return "expected " Expect;                                                                                     \
    }
HB_SCALAR_SET(bool, "true or false")
HB_SCALAR_SET(std::string, "a text")
HB_SCALAR_SET(Vec3, "a vector (x, y, z)")
HB_SCALAR_SET(Quat, "a quaternion (x, y, z, w)")
#undef HB_SCALAR_SET

std::string FieldTraits<int>::set(int& out, const Value& v) {
    // A float is refused even when it is whole, so 2.0 does not pass for 2.
    if (auto* x = std::get_if<int>(&v)) {
        out = *x;
        return {};
    }
    return "expected a whole number";
}
std::string FieldTraits<float>::set(float& out, const Value& v) {
    if (auto* x = std::get_if<float>(&v)) {
        out = *x;
        return {};
    }
    // Whole numbers are welcome where a float is expected, so 90 need not be written 90.0. Beyond
    // 16777216 not every int has an exact float, and the value is rounded.
    if (auto* i = std::get_if<int>(&v)) {
        out = static_cast<float>(*i);
        return {};
    }
    return "expected a number";
}
std::string FieldTraits<SceneObject>::set(SceneObject& out, const Value& v) {
    // An empty value is valid here and clears the reference. A given handle is stored without
    // checking that its object exists.
    if (std::holds_alternative<std::monostate>(v)) {
        out = {};
        return {};
    }
    if (auto* o = std::get_if<SceneObject>(&v)) {
        out = *o;
        return {};
    }
    return "expected a reference to an object";
}

} // namespace hb
