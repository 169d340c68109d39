#pragma once
// The state of the components a scene object may carry. The platform handles read and
// write these; physics, animation, audio and the desktop player drive them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/describe.hpp"

namespace hb::engine {

enum class ShapeKind { Box, Sphere, Capsule };

struct ColliderData {
    ShapeKind shape = ShapeKind::Box;
    Vec3 center;         // in the object's own frame
    Vec3 size{1, 1, 1};  // full extents of a box
    float radius = 0.5f; // sphere and capsule
    float height = 2;    // capsule, along its own Y
    bool trigger = false;
    bool enabled = true;
    int physics_id = -1; // the physics system's own handle
};

struct RigidBodyData {
    bool kinematic = false;
    float mass = 1;
};

struct VehicleParams {
    float mass = 1200;
    float engine_force = 2600; // newtons at full throttle
    float brake_force = 60;
    float max_steer_degrees = 32;
    float top_speed_kmh = 25;
    float wheel_radius = 0.45f;
    float half_track = 0.9f;     // wheel x offset from the centre
    float half_wheelbase = 1.3f; // wheel z offset from the centre
    int wheels = 4;
    // While an active object below the vehicle carries one of these tags (an implement on
    // the hitch), the vehicle keeps to working_speed_kmh; 0: no working speed.
    float working_speed_kmh = 0;
    std::vector<std::string> working_tags;
};

struct VehicleData {
    bool enabled = true;
    float throttle = 0, brake = 0, steer = 0;
    float speed_kmh = 0;
    VehicleParams params;
};

struct ChaseCameraData {
    SceneObject target;
    float distance = 8, height = 3.5f, smoothing = 4;
};

enum class MeshKind { None, Box, Cylinder, Sphere, Plane };
// How a model fills the renderer's size (docs/scene-format.md, "Models").
enum class ModelFit { Box, Base };

struct RendererData {
    bool enabled = true;
    Material material;
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1, 1, 1};
    std::string model; // assets/models/<model>.gltf drawn in place of the mesh; empty: the mesh
    ModelFit fit = ModelFit::Box;
    Vec3 offset;         // where the size box's centre sits in the object's own frame
    bool shadows = true; // casts a shadow (things flat on the ground need not)
};

// A clip of an animator: what a trigger does to an object over time.
struct ClipKey {
    float time = 0;
    std::optional<Vec3> position; // local
    std::optional<Vec3> rotation; // local Euler degrees
    std::optional<Vec3> scale;
};
struct AnimClip {
    std::string trigger;
    SceneObject target; // the animated object; the animator's own when empty
    std::vector<ClipKey> keys;
    bool loop = false;
};

struct AnimatorData {
    bool enabled = true;
    std::vector<std::string> set_log; // every trigger set, in order
    std::vector<std::string> pending; // set and not yet consumed or reset
    std::vector<AnimClip> clips;
    int playing_clip = -1;
    float clip_time = 0;
};

struct ParticleData {
    bool playing = false;
    bool play_on_awake = false;
};

struct AudioSourceData {
    float volume = 1;
};

struct TextData {
    std::string text;
    float font_size = 24;
    // What a touch-screen player reads in place of `text` (the pedals and fingers where `text`
    // speaks of keys and the mouse); empty: the same text for every player. The window chooses
    // by whether a touch was seen: no rule reads it.
    std::string touch_text = {};
};

// A call bound in a scene file: a named operation of a behaviour with its argument.
struct Binding {
    BehaviourId target;
    const OperationInfo* operation = nullptr;
    Value argument;
};

struct SliderData {
    float value = 0, min = 0, max = 1;
    std::vector<Binding> on_value_changed;
};

struct ButtonData {
    bool interactable = true;
    std::vector<Binding> on_click;
    std::vector<std::pair<BehaviourId, std::function<void()>>> listeners;
};

struct ImageData {
    Sprite sprite;
    Color color{1, 1, 1, 1};
};

// Where a widget sits on the reference canvas: an anchor point of its parent (0..1 on
// each axis), an offset in reference pixels and a size.
struct WidgetLayout {
    float anchor_x = 0.5f, anchor_y = 0.5f;
    float x = 0, y = 0, width = 100, height = 30;
    Color color{0, 0, 0, 0};
};

// What an object carries besides its place in the tree, its transform and its behaviours.
// The world's objects and a scene plan's objects hold the same value, so a scene builds an
// object by copying it; each component's settings are listed once, in component_table.hpp.
struct Components {
    std::optional<ColliderData> collider;
    std::optional<RigidBodyData> rigid_body;
    std::optional<VehicleData> vehicle;
    std::optional<ChaseCameraData> chase_camera;
    std::optional<RendererData> renderer;
    std::optional<AnimatorData> animator;
    std::optional<ParticleData> particles;
    std::optional<AudioSourceData> audio_source;
    std::optional<TextData> text;
    std::optional<SliderData> slider;
    std::optional<ButtonData> button;
    std::optional<ImageData> image;
    std::optional<WidgetLayout> widget; // a UI element on the reference canvas
    bool panel = false;                 // a UI panel (drawn as a filled rectangle)
    bool camera = false;                // a camera rig the desktop may draw from
};

} // namespace hb::engine
