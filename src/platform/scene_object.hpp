#pragma once
// Scene objects and their components, as the game sees them: small handles that go empty
// when what they name is destroyed. Every operation on an empty handle does nothing and
// returns a default, so "skip what set-up already destroyed" needs no special case.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"
#include "platform/ref.hpp"

namespace hb {

class Behaviour;
class SceneObject;

// A named asset of the scene's tables: materials, sound clips, sprites. Id 0 is none.
struct Material {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    std::string name() const;
    friend bool operator==(Material, Material) = default;
};
struct AudioClip {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    std::string name() const;
    friend bool operator==(AudioClip, AudioClip) = default;
};
struct Sprite {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    std::string name() const;
    friend bool operator==(Sprite, Sprite) = default;
};

// Base of the component handles: the object that carries the component. A handle whose
// object lacks the component is as harmless as an empty one.
class ComponentHandle {
public:
    ComponentHandle() = default;
    explicit ComponentHandle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
    SceneObject object() const;
    friend bool operator==(ComponentHandle, ComponentHandle) = default;

protected:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// A box collider, usually a trigger volume.
class Collider : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    bool enabled() const;
    void set_enabled(bool on) const;
    bool is_trigger() const;
};

class RigidBody : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    bool kinematic() const;
    void set_kinematic(bool on) const;
};

// The driving component of the tractor and the harvester. Disabled, it applies no input and
// brakes. Input reaches it from the keyboard, a gamepad, the console or the autopilot.
class VehicleController : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    bool enabled() const;
    void set_enabled(bool on) const;
    // throttle in [-1, 1] (negative reverses), brake in [0, 1], steer in [-1, 1] (+ right).
    void set_input(float throttle, float brake, float steer) const;
    float speed_kmh() const;
};

// Follows a transform with smoothing.
class ChaseCamera : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    SceneObject target() const;
    void set_target(SceneObject followed) const;
};

class Renderer : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    bool enabled() const;
    void set_enabled(bool on) const;
    Material shared_material() const;
    void set_shared_material(Material m) const;
};

class Animator : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    bool enabled() const;
    void set_enabled(bool on) const;
    void set_trigger(std::string_view name) const;
    void reset_trigger(std::string_view name) const;
    // Every trigger set so far, in order (for tests and the console).
    std::vector<std::string> triggers() const;
};

class ParticleEmitter : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    void play() const;
    void stop() const;
    bool playing() const;
};

class AudioSource : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    // A one-shot play: overlaps what is already playing.
    void play_one_shot(AudioClip clip) const;
};

class TextLabel : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    std::string text() const;
    void set_text(std::string_view text) const;
};

class Slider : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    float value() const;
    // Clamped to the slider's range, as a UI slider does.
    void set_value(float v) const;
    float min_value() const;
    float max_value() const;
};

class Button : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    bool interactable() const;
    void set_interactable(bool on) const;
    // Listeners live as long as the button's object; `owner` must outlive them or the
    // runtime drops them when it is destroyed.
    void add_click_listener(const Behaviour& owner, std::function<void()> listener) const;
};

class Image : public ComponentHandle {
public:
    using ComponentHandle::ComponentHandle;
    explicit operator bool() const;
    Sprite sprite() const;
    void set_sprite(Sprite s) const;
};

// A node of a loaded scene (or of the objects kept across loads).
class SceneObject {
public:
    SceneObject() = default;
    SceneObject(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

    // False for the empty handle and for a destroyed object.
    explicit operator bool() const;
    friend bool operator==(SceneObject, SceneObject) = default;
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }

    std::string name() const;
    std::string tag() const;
    int layer() const;

    bool active_self() const;
    bool active_in_hierarchy() const;
    void activate() const { set_active(true); }
    void deactivate() const { set_active(false); }
    void set_active(bool on) const;
    // Deferred to the end of the frame; from this call on the object gets no further calls.
    void destroy() const;
    void destroy_after(float seconds) const;
    void keep_across_loads() const;

    SceneObject parent() const;
    std::vector<SceneObject> children() const;

    Vec3 position() const;
    void set_position(Vec3 p) const;
    Quat rotation() const;
    // Stored as a unit quaternion; a quaternion of length zero leaves the rotation as it was.
    void set_rotation(Quat q) const;
    Vec3 scale() const;
    void set_scale(Vec3 s) const;
    void look_at(Vec3 target, Vec3 up = {0, 1, 0}) const;

    Collider collider() const { return Collider(index_, generation_); }
    RigidBody rigid_body() const { return RigidBody(index_, generation_); }
    VehicleController vehicle() const { return VehicleController(index_, generation_); }
    ChaseCamera chase_camera() const { return ChaseCamera(index_, generation_); }
    Renderer renderer() const { return Renderer(index_, generation_); }
    Animator animator() const { return Animator(index_, generation_); }
    ParticleEmitter particles() const { return ParticleEmitter(index_, generation_); }
    AudioSource audio_source() const { return AudioSource(index_, generation_); }
    TextLabel text_label() const { return TextLabel(index_, generation_); }
    Slider slider() const { return Slider(index_, generation_); }
    Button button() const { return Button(index_, generation_); }
    Image image() const { return Image(index_, generation_); }

    // The first behaviour of class T on this object or below it, in hierarchy order.
    template <class T> Ref<T> find_behaviour_in_children(bool include_inactive) const;
    // The first behaviour of class T on this object itself.
    template <class T> Ref<T> behaviour() const;

    // Behaviours on this object (and below, when `descend`), in hierarchy order.
    std::vector<BehaviourId> behaviours(bool descend, bool include_inactive) const;

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// A copy of `original` (and everything under it) at `position` with `rotation`. Behaviours
// keep their enabled flags and scene fields; references to the original's own objects and
// behaviours (fields, bindings, animation targets) point at their copies, others stay.
SceneObject instantiate(SceneObject original, Vec3 position, Quat rotation);
// The first active object with this tag in the loaded scenes, or empty.
SceneObject find_with_tag(std::string_view tag);
std::vector<SceneObject> find_all_with_tag(std::string_view tag);
// Every behaviour in the loaded scenes, in scene order (active objects only unless asked).
std::vector<BehaviourId> all_behaviours(bool include_inactive);

} // namespace hb
