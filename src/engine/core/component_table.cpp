/*
 * Holds the component tables as constant data and answers lookups over them. Each plain row pairs
 * a scene key with a function that returns a reference to one member, so generic code can reach a
 * setting without naming the member. The rows of each component form an array, the tuple gathers
 * spans of those arrays, and the lookups at the end visit the tuple through
 * for_each_component_table.
 */
#include "engine/core/component_table.hpp"

#include "engine/core/number_text.hpp"

namespace hb::engine {

namespace {

constexpr NumberRange non_negative{.min = 0.0f};
// With above_min set, 0 itself is refused, which non_negative accepts.
constexpr NumberRange positive{.min = 0.0f, .above_min = true};

constexpr Choice shapes[] = {
    {"box", int(ShapeKind::Box)}, {"sphere", int(ShapeKind::Sphere)}, {"capsule", int(ShapeKind::Capsule)}};
// The false on none keeps it out of the suggestions while leaving it in the list of choices.
constexpr Choice meshes[] = {{"none", int(MeshKind::None), false},
                             {"box", int(MeshKind::Box)},
                             {"cylinder", int(MeshKind::Cylinder)},
                             {"sphere", int(MeshKind::Sphere)},
                             {"plane", int(MeshKind::Plane)}};
constexpr Choice fits[] = {{"box", int(ModelFit::Box)}, {"base", int(ModelFit::Base)}};

// Positional rows fill key, place, range and label in that order and leave the console access at
// None. Rows that open the console name their fields, which lets them skip the ones between.
// physics_id has no row because it is the physics system's handle, not a setting.
const Setting<ColliderData> collider[] = {
    {"shape", ChoicePlace<ColliderData>{choice_of<&ColliderData::shape>, shapes, "collider shape"}},
    {"size", at<&ColliderData::size>, non_negative},
    {"center", at<&ColliderData::center>},
    {"radius", at<&ColliderData::radius>, non_negative},
    {"height", at<&ColliderData::height>, non_negative},
    {.key = "enabled", .place = at<&ColliderData::enabled>, .console = ConsoleAccess::Write},
    {.key = "trigger", .place = at<&ColliderData::trigger>, .console = ConsoleAccess::Read},
};

const Setting<RigidBodyData> rigid_body[] = {
    {"kinematic", at<&RigidBodyData::kinematic>},
    {"mass", at<&RigidBodyData::mass>, positive},
};

// Most of these members sit one struct deeper, so at_nested reaches them through params. The
// steering limit must lie strictly between 0 and 90. throttle, brake, steer and speed_kmh have no
// rows, so this table offers no way to set them.
const Setting<VehicleData> vehicle[] = {
    {.key = "enabled", .place = at<&VehicleData::enabled>, .console = ConsoleAccess::Write},
    {"mass", at_nested<&VehicleData::params, &VehicleParams::mass>, positive},
    {"engine_force", at_nested<&VehicleData::params, &VehicleParams::engine_force>, non_negative},
    {"brake_force", at_nested<&VehicleData::params, &VehicleParams::brake_force>, non_negative},
    {"max_steer_degrees", at_nested<&VehicleData::params, &VehicleParams::max_steer_degrees>,
     NumberRange{.min = 0.0f, .above_min = true, .max = 90.0f, .below_max = true}},
    {"top_speed_kmh", at_nested<&VehicleData::params, &VehicleParams::top_speed_kmh>, positive},
    {"wheel_radius", at_nested<&VehicleData::params, &VehicleParams::wheel_radius>, positive},
    {"half_track", at_nested<&VehicleData::params, &VehicleParams::half_track>, positive},
    {"half_wheelbase", at_nested<&VehicleData::params, &VehicleParams::half_wheelbase>, positive},
    {"wheels", OwnSetting::Wheels},
    {"working_speed_kmh", at_nested<&VehicleData::params, &VehicleParams::working_speed_kmh>, non_negative},
    {"working_tags", OwnSetting::WorkingTags},
};

// target is a SceneObject place, which is how for_each_object_setting finds it. height has no
// range and may be negative.
const Setting<ChaseCameraData> chase_camera[] = {
    {.key = "target", .place = at<&ChaseCameraData::target>, .console = ConsoleAccess::Write},
    {"distance", at<&ChaseCameraData::distance>, non_negative},
    {"height", at<&ChaseCameraData::height>},
    {"smoothing", at<&ChaseCameraData::smoothing>, non_negative},
};

// mesh and fit are enums, so their setter takes the chosen int and casts it back to the enum type.
const Setting<RendererData> renderer[] = {
    {"mesh", ChoicePlace<RendererData>{choice_of<&RendererData::mesh>, meshes, "mesh"}},
    {"size", at<&RendererData::size>, non_negative},
    {.key = "enabled", .place = at<&RendererData::enabled>, .console = ConsoleAccess::Write},
    {.key = "material", .place = at<&RendererData::material>, .console = ConsoleAccess::Write},
    {"model", OwnSetting::Model},
    {"fit", ChoicePlace<RendererData>{choice_of<&RendererData::fit>, fits, "model fit"}},
    {"offset", at<&RendererData::offset>},
    {"shadows", at<&RendererData::shadows>},
};

// pending, playing_clip and clip_time have no rows: they are the state that AnimationSystem works
// on while clips play.
const Setting<AnimatorData> animator[] = {
    {.key = "enabled", .place = at<&AnimatorData::enabled>, .console = ConsoleAccess::Write},
    {"clips", OwnSetting::Clips},
};

const Setting<ParticleData> particles[] = {
    {"playing", at<&ParticleData::playing>},
    {"play_on_awake", at<&ParticleData::play_on_awake>},
};

// Neither bound is marked as refused, so 0 and 1 are both accepted.
const Setting<AudioSourceData> audio_source[] = {
    {.key = "volume",
     .place = at<&AudioSourceData::volume>,
     .range = NumberRange{.min = 0.0f, .max = 1.0f},
     .console = ConsoleAccess::Write},
};

// The fourth value is the label that messages use; the empty braces before it leave the range
// without bounds.
const Setting<TextData> text[] = {
    {"text", at<&TextData::text>, {}, "text"},
    {"touch_text", at<&TextData::touch_text>, {}, "touch text"},
    {"font_size", at<&TextData::font_size>, positive},
};

// The slider's value must lie in its range: the scene reader checks that across the three.
const Setting<SliderData> slider[] = {
    {"min", at<&SliderData::min>},
    {"max", at<&SliderData::max>},
    {"value", at<&SliderData::value>},
    {"on_value_changed", OwnSetting::ValueBindings},
};

// listeners has no row, since it holds std::function objects, which only code can supply.
const Setting<ButtonData> button[] = {
    {"interactable", at<&ButtonData::interactable>},
    {"on_click", OwnSetting::ClickBindings},
};

const Setting<ImageData> image[] = {
    {"sprite", at<&ImageData::sprite>},
    {"color", at<&ImageData::color>},
};

// anchor and rect each cover several numbers, so no single member place would fit them.
const Setting<WidgetLayout> widget[] = {
    {"anchor", OwnSetting::Anchor},
    {"rect", OwnSetting::Rect},
    {"color", at<&WidgetLayout::color>},
};

// The entries must follow the order of the types in ComponentTables. After the settings come the
// field kind, announces_change and the console name; std::nullopt fills the kind where a later
// value has to be given. The collider and the rigid body announce changes, and the console knows
// chase_camera as camera.
const ComponentTables tables{
    ComponentTable<ColliderData>{"collider", "collider", &Components::collider, collider, FieldKind::Collider, true},
    ComponentTable<RigidBodyData>{"rigid_body", "rigid body", &Components::rigid_body, rigid_body, std::nullopt, true},
    ComponentTable<VehicleData>{"vehicle", "vehicle controller", &Components::vehicle, vehicle},
    ComponentTable<ChaseCameraData>{"chase_camera", "chase camera", &Components::chase_camera, chase_camera,
                                    std::nullopt, false, "camera"},
    ComponentTable<RendererData>{"renderer", "renderer", &Components::renderer, renderer, FieldKind::Renderer},
    ComponentTable<AnimatorData>{"animator", "animator", &Components::animator, animator, FieldKind::Animator},
    ComponentTable<ParticleData>{"particles", "particle emitter", &Components::particles, particles,
                                 FieldKind::ParticleEmitter},
    ComponentTable<AudioSourceData>{"audio_source", "audio source", &Components::audio_source, audio_source,
                                    FieldKind::AudioSource},
    ComponentTable<TextData>{"text", "text label", &Components::text, text, FieldKind::TextLabel},
    ComponentTable<SliderData>{"slider", "slider", &Components::slider, slider, FieldKind::Slider},
    ComponentTable<ButtonData>{"button", "button", &Components::button, button, FieldKind::Button},
    ComponentTable<ImageData>{"image", "image", &Components::image, image, FieldKind::Image},
    ComponentTable<WidgetLayout>{"widget", "widget", &Components::widget, widget},
};

// Flags are plain bools with no settings, so they stay out of the tuple, and the lookups by key
// below do not find them.
const ComponentFlag flags[] = {{"panel", &Components::panel}, {"camera", &Components::camera}};

} // namespace

const ComponentTables& component_tables() {
    return tables;
}

std::span<const ComponentFlag> component_flags() {
    return flags;
}

std::string range_rule(const NumberRange& range, float value) {
    auto text = [](float v) { return write_float(v, FloatForm::SixDecimals); };
    // The lower bound is tested first. For a volume from 0 to 1, -2 gives " must not be negative"
    // and 1.5 gives " must be 0 to 1"; a steering limit of 90 gives " must be below 90".
    if (range.min && (range.above_min ? value <= *range.min : value < *range.min))
        return range.above_min   ? " must be above " + text(*range.min)
               : *range.min == 0 ? std::string(" must not be negative")
                                 : " must be at least " + text(*range.min);
    if (range.max && (range.below_max ? value >= *range.max : value > *range.max))
        return range.below_max ? " must be below " + text(*range.max)
               : range.min     ? " must be " + text(*range.min) + " to " + text(*range.max)
                               : " must be at most " + text(*range.max);
    return {};
}

bool has_component(const Components& c, FieldKind kind) {
    bool is_component = false, has = false;
    for_each_component_table([&](const auto& table) {
        // A table without a kind is skipped here too, since an empty optional never equals a
        // value.
        if (table.kind != kind) return;
        is_component = true;
        has = (c.*table.member).has_value();
    });
    // is_component separates a kind that no table claims, which passes, from a component that the
    // object lacks.
    return !is_component || has;
}

// An unknown key gives false here, whereas has_component gives true for a kind without a table.
bool has_component_named(const Components& c, std::string_view key) {
    bool has = false;
    for_each_component_table([&](const auto& table) {
        if (table.key == key) has = (c.*table.member).has_value();
    });
    return has;
}

// The view points at the table's string literal, so it stays valid after the call; an unknown key
// gives an empty one.
std::string_view component_noun(std::string_view key) {
    std::string_view noun;
    for_each_component_table([&](const auto& table) {
        if (table.key == key) noun = table.noun;
    });
    return noun;
}

} // namespace hb::engine
