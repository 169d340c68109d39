#pragma once
// A real runtime with the game's classes, an in-memory store and recording doubles of the
// outside services. Tests build small scenes in code (or load fixture scene files), then
// start them as a scene load does and step frames at the fixed 60 Hz.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/services/android_emulation.hpp"
#include "engine/store/memory_preference_store.hpp"
#include "engine/services/recording_ad_sdk.hpp"
#include "engine/services/recording_services.hpp"
#include "engine/core/runtime.hpp"
#include "game_classes.hpp"

namespace hb::test {

class RuntimeFixture : public ::testing::Test {
protected:
    // Tests add their own small behaviour classes here.
    virtual void add_test_classes(ClassTable&) {}

    void SetUp() override {
        add_game_classes(classes);
        add_test_classes(classes);
        make_runtime();
    }
    void TearDown() override { rt.reset(); }

    // A fresh runtime, as a new process: every process-wide field back at its start value.
    // The store is kept, as it would be on disk. The ad SDK is the process's own, so it
    // starts afresh too: the old process's subscriptions would otherwise call into
    // behaviours that are gone, through ids that the new world hands out again.
    void make_runtime() {
        rt.reset();
        ads = engine::RecordingAdSdk{};
        engine::Services s;
        s.prefs = &prefs;
        s.ads = &ads;
        s.analytics = &analytics;
        s.audio = &audio;
        s.app = &app;
        s.android = &android;
        rt = std::make_unique<engine::Runtime>(classes, s);
    }

    engine::World& world() { return rt->world(); }

    SceneObject object(std::string name, SceneObject parent = {}, bool active = true, std::string tag = "Untagged",
                       int layer = 0) {
        SceneObject o = world().create_object(std::move(name), parent);
        auto* d = world().get(o);
        d->active_self = active;
        d->tag = std::move(tag);
        d->layer = layer;
        return o;
    }
    engine::ObjectData& data(SceneObject o) { return *world().get(o); }

    // A behaviour of a registered class, constructed; creation runs with start().
    template <class T> T* add(SceneObject o) {
        const ClassInfo* info = classes.find<T>();
        EXPECT_NE(info, nullptr) << "class not registered";
        return info ? static_cast<T*>(world().add_behaviour(o, *info)) : nullptr;
    }

    // Component helpers.
    Collider collider(SceneObject o, bool trigger = true) {
        data(o).collider = engine::ColliderData{};
        data(o).collider->trigger = trigger;
        return o.collider();
    }
    RigidBody body(SceneObject o, bool kinematic = false) {
        data(o).rigid_body = engine::RigidBodyData{};
        data(o).rigid_body->kinematic = kinematic;
        return o.rigid_body();
    }
    // A vehicle: controller and rigid body.
    VehicleController vehicle(SceneObject o, bool enabled = true, bool kinematic = false) {
        data(o).vehicle = engine::VehicleData{};
        data(o).vehicle->enabled = enabled;
        body(o, kinematic);
        return o.vehicle();
    }
    Animator animator(SceneObject o) {
        data(o).animator = engine::AnimatorData{};
        return o.animator();
    }
    Slider slider(SceneObject o, float min = 0, float max = 1, float value = 0) {
        data(o).slider = engine::SliderData{value, min, max, {}};
        return o.slider();
    }
    TextLabel label(SceneObject o, std::string text = {}) {
        data(o).text = engine::TextData{std::move(text)};
        return o.text_label();
    }
    Button button(SceneObject o, bool interactable = true) {
        data(o).button = engine::ButtonData{};
        data(o).button->interactable = interactable;
        return o.button();
    }
    Renderer renderer(SceneObject o, std::string material = {}) {
        data(o).renderer = engine::RendererData{};
        if (!material.empty()) data(o).renderer->material = Material{rt->assets().add(FieldKind::Material, material)};
        return o.renderer();
    }
    ParticleEmitter particles(SceneObject o) {
        data(o).particles = engine::ParticleData{};
        return o.particles();
    }
    AudioSource audio_source(SceneObject o) {
        data(o).audio_source = engine::AudioSourceData{};
        return o.audio_source();
    }
    Image image(SceneObject o) {
        data(o).image = engine::ImageData{};
        return o.image();
    }
    ChaseCamera chase_camera(SceneObject o) {
        data(o).chase_camera = engine::ChaseCameraData{};
        return o.chase_camera();
    }
    Material material(const std::string& name) { return Material{rt->assets().add(FieldKind::Material, name)}; }
    AudioClip clip(const std::string& name) { return AudioClip{rt->assets().add(FieldKind::AudioClip, name)}; }

    // Runs the creation moments of everything built so far, as a scene load does.
    void start() {
        std::vector<SceneObject> roots;
        for (std::uint32_t i : world().order())
            if (world().slot(i).parent == 0) roots.push_back(world().handle(i));
        for (SceneObject r : roots)
            world().run_creation(r);
    }
    void frame() { rt->frame(engine::Runtime::fixed_step); }
    void frames(int n) {
        for (int k = 0; k < n; ++k)
            frame();
    }
    // Whole frames at 60 Hz covering `s` seconds of real time.
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // Trigger reports as the physics would deliver them to the behaviours of `trigger`.
    void enter(SceneObject trigger, SceneObject other) {
        if (world().can_report(trigger) && world().can_report(other)) world().deliver_trigger(trigger, other, true);
    }
    void leave(SceneObject trigger, SceneObject other) {
        if (world().can_report(trigger) && world().can_report(other)) world().deliver_trigger(trigger, other, false);
    }
    // A probe collider with a tag and a layer, for trigger reports from "anything tagged X".
    SceneObject probe(std::string tag, int layer = 0) {
        SceneObject p = object("probe:" + tag, {}, true, std::move(tag), layer);
        collider(p, false);
        return p;
    }
    bool press(SceneObject o) { return rt->press(o); }

    bool logged(const std::string& text) const {
        for (const auto& l : rt->log_lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int count(const std::vector<std::string>& lines, const std::string& text) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(text) != std::string::npos;
        return n;
    }

    ClassTable classes;
    engine::MemoryPreferenceStore prefs;
    engine::RecordingAdSdk ads;
    engine::RecordingAnalytics analytics;
    engine::SilentAudioDevice audio;
    engine::RecordingApplication app;
    engine::AndroidEmulation android;
    std::unique_ptr<engine::Runtime> rt;
};

} // namespace hb::test
