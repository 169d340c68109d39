// The three wheat tasks share their stalk rule: nothing counts before the task's button,
// each stalk counts once by 0.02 in single precision, and the 692nd stalk completes.
#include <array>
#include <functional>
#include <string>

#include "fieldwork/particle_system_cutter.hpp"
#include "fieldwork/tractor_cutter_anim.hpp"
#include "fieldwork/wheat_color_change.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

// Runs the same checks against three different components. Each builder method makes one
// component's scene and returns a Task, which hides the differences in button name, slider field
// and what happens to a worked stalk.
class WheatStalks : public LevelScene {
public:
    struct Task {
        Behaviour* behaviour = nullptr;
        SceneObject volume; // the trigger volume the stalks enter
        Slider progress;
        std::function<void()> button; // the button that starts the work
        // The stalk shows the work done on it (sprayed, or cut away).
        std::function<bool(SceneObject)> worked;
    };
    using Build = Task (WheatStalks::*)();

    // Returns the object rather than the slider; the builders then read the slider from it. The
    // range goes to 14, just above the 692-stalk total of 13.84.
    SceneObject progress_slider() {
        SceneObject o = object("Progress");
        slider(o, 0, 14);
        return o;
    }

    // Spraying changes a stalk's material and leaves it in place, so worked compares materials
    // here, while the two cutter tasks test whether the stalk is gone.
    Task sprayer() {
        Task t;
        t.volume = object("Sprayer");
        collider(t.volume);
        auto* b = add<WheatColorChange>(t.volume);
        b->Slider = progress_slider().slider();
        sprayed = material("sprayed");
        b->Mat = sprayed;
        b->Tractor = vehicle_object("Tractor");
        t.behaviour = b;
        t.progress = b->Slider;
        t.button = [b] { b->StartSpray(); };
        // Captures the fixture and reads its sprayed member when called, so the Task must not be
        // used after a later sprayer() call has replaced that material.
        t.worked = [this](SceneObject stalk) { return stalk.renderer().shared_material() == sprayed; };
        return t;
    }
    Task harvester() {
        Task t;
        t.volume = object("HarvesterCutter");
        collider(t.volume);
        auto* b = add<ParticleSystemCutter>(t.volume);
        b->Slider = progress_slider().slider();
        b->anim = {animator(object("Cutter0")), animator(object("Cutter1")), animator(object("Dropper"))};
        b->Harvester = vehicle_object("Harvester");
        t.behaviour = b;
        t.progress = b->Slider;
        t.button = [b] { b->CutterAnim(); };
        // A handle to a destroyed object tests false, so this is true once the stalk has been cut
        // away.
        t.worked = [](SceneObject stalk) { return !stalk; };
        return t;
    }
    Task tractor_cutter() {
        Task t;
        t.volume = object("TractorCutter");
        collider(t.volume);
        auto* b = add<TractorCutterAnim>(t.volume);
        b->WheatSlider = progress_slider().slider();
        b->anim = animator(object("CutterRig"));
        b->Tractor = vehicle_object("Tractor");
        t.behaviour = b;
        t.progress = b->WheatSlider;
        t.button = [b] { b->TractorCutterDown(); };
        t.worked = [](SceneObject stalk) { return !stalk; };
        return t;
    }

    // The renderer starts with another material than the sprayed one, so an untouched stalk is not
    // taken for a worked one.
    SceneObject stalk() {
        SceneObject s = object("stalk", {}, true, "Wheat");
        collider(s);
        renderer(s, "green");
        return s;
    }

    Material sprayed;
};

// The builder is stored as a member function pointer so the table can be a constant outside the
// fixture; each test calls it on its own instance with (this->*c.build)().
struct TaskCase {
    const char* name;
    WheatStalks::Build build;
};
const std::array<TaskCase, 3> kTasks{{
    {"WheatColorChange", &WheatStalks::sprayer},
    {"ParticleSystemCutter", &WheatStalks::harvester},
    {"TractorCutterAnim", &WheatStalks::tractor_cutter},
}};

TEST_F(WheatStalks, StalksBeforeTheButtonAreNotCountedAndStay) {
    for (const TaskCase& c : kTasks) {
        SCOPED_TRACE(c.name);
        new_process();
        play_level(13);
        Task t = (this->*c.build)();
        std::array<SceneObject, 3> early{stalk(), stalk(), stalk()};
        start();
        frame();
        for (SceneObject s : early)
            enter(t.volume, s);
        frame();
        EXPECT_FLOAT_EQ(t.progress.value(), 0);
        for (SceneObject s : early) {
            EXPECT_TRUE(s);
            EXPECT_FALSE(t.worked(s));
            // The collider must stay on, because the same stalks have to count when they enter
            // again after the button.
            EXPECT_TRUE(s.collider().enabled());
        }

        t.button();
        for (SceneObject s : early)
            enter(t.volume, s);
        // Three stalks at 0.02 give 0.06, so nothing was saved up from the entries before the
        // button.
        EXPECT_FLOAT_EQ(t.progress.value(), 0.06f);
        for (SceneObject s : early)
            EXPECT_TRUE(t.worked(s));
    }
}

TEST_F(WheatStalks, EachStalkCountsOnceAndOtherTagsNever) {
    for (const TaskCase& c : kTasks) {
        SCOPED_TRACE(c.name);
        new_process();
        play_level(13);
        Task t = (this->*c.build)();
        SceneObject s = stalk();
        // Tags that must not count. "wheat" differs from the real tag by case alone, so the
        // comparison has to be case-sensitive.
        std::array<SceneObject, 4> others{probe("Untagged"), probe("wheat"), probe("Rower"), probe("FillTrigger")};
        start();
        frame();
        t.button();

        enter(t.volume, s);
        frame();
        // This second entry matters most for the sprayer, whose stalk still exists; the cutters
        // have already removed theirs.
        enter(t.volume, s);
        for (SceneObject o : others)
            enter(t.volume, o);
        frame();
        EXPECT_EQ(t.progress.value(), 0.02f);
        for (SceneObject o : others)
            EXPECT_TRUE(o);
    }
}

TEST_F(WheatStalks, The692ndStalkCompletesAndThe691stDoesNot) {
    for (const TaskCase& c : kTasks) {
        SCOPED_TRACE(c.name);
        new_process();
        // Level 13 suits all three tasks: ParticleSystemCutter completes on that level alone.
        play_level(13, 12);
        Task t = (this->*c.build)();
        std::vector<SceneObject> crop;
        for (int k = 0; k < 692; ++k)
            crop.push_back(stalk());
        start();
        frame();
        t.button();

        // Repeats the component's additions in single precision. Adding 0.02f 691 times gives
        // 13.820127, not 13.82, so a plain multiplication would fail the exact comparison below.
        float expected = 0;
        for (int k = 0; k < 691; ++k) {
            enter(t.volume, crop[static_cast<std::size_t>(k)]);
            expected += 0.02f;
        }
        // The stalks entered without a frame between them; this frame lets the completion check
        // run on the total, and it must still find it too low.
        frame();
        EXPECT_EQ(t.progress.value(), expected);
        EXPECT_NEAR(t.progress.value(), 13.820127, 1e-6);
        EXPECT_TRUE(t.behaviour->enabled());
        EXPECT_EQ(completions(13), 0);

        enter(t.volume, crop[691]);
        // One more stalk lifts the total to 13.840127, and the next frame must disable the
        // component and record one completion.
        frame();
        EXPECT_NEAR(t.progress.value(), 13.840127, 1e-6);
        EXPECT_FALSE(t.behaviour->enabled());
        EXPECT_EQ(completions(13), 1);
    }
}

} // namespace
} // namespace hb::test
