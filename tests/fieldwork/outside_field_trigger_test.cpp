/*
 * Checks places that react when a tagged collider enters: the loading and tractor-change places of
 * OutsideFieldTrigger, a zone that shows a button, and a tyre that copies a rotation. The main
 * fixture wires a whole scene to one place and keeps its own handles to the content, because the
 * place is destroyed at the end of its event. Tests then enter the place and step time by frames
 * or seconds, comparing the fade, the load, the tractor and the completion zones at each stage. In
 * the timings used here, 60 frames make one second.
 */
#include <array>
#include <string>

#include "fieldwork/level10_trig.hpp"
#include "fieldwork/outside_field_trigger.hpp"
#include "fieldwork/parent_tyre.hpp"
#include "guidance/look_at_target_controller11.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

// None serves both as "nothing has come in" from seen() and as "no event expected" in the dispatch
// table.
enum class Load { None, Cows, Fertilizer, Logs, Bales, Wheat, TractorChange };
const char* name_of(Load l) {
    switch (l) {
    case Load::None:
        return "none";
    case Load::Cows:
        return "cows";
    case Load::Fertilizer:
        return "fertilizer";
    case Load::Logs:
        return "logs";
    case Load::Bales:
        return "bales";
    case Load::Wheat:
        return "wheat";
    case Load::TractorChange:
        return "tractor change";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "?";
}

class LoadingPlaces : public LevelScene {
protected:
    // The place's scene content, kept here because the place destroys itself at the end.
    struct Props {
        Animator AnimWheat;
        SceneObject Wheat, Bales, LevelCompleteTrig, LevelCompleteTrig2, LevelCompleteTrig3, Cows, Fertilizer,
            TractorCam, Cam, Logs, Arrow1, Arrow2, Tractor4wheel, TractorMain4Wheel, TractorMainOld, TractorWheat,
            TractorWheat2, ScreenFade;
        ParticleEmitter GrainDrop;
        std::vector<SceneObject> WheelsTractor1, WheelsTractor2;
    };
    // The place pointer is good only until the event ends and the object is destroyed; the handles
    // in props stay usable for checks after that. The self handle then converts to false, which
    // the tests use to see that the place is gone.
    struct Scene {
        OutsideFieldTrigger* place;
        Props props;
        SceneObject self, tractor, marker, arrow;
    };
    // Builds the scene and wires it to the component, but does not start it, so a test can still
    // change fields before start(). The tag is the place's own, which decides whether it can act
    // as a tractor change.
    Scene place(std::string tag = "Untagged") {
        Scene s{};
        s.self = object("Place", {}, true, std::move(tag));
        collider(s.self);
        s.place = add<OutsideFieldTrigger>(s.self);
        Props& p = s.props;
        // What an event should reveal is created inactive, so finding it active later is proof
        // that the event ran.
        auto hidden = [this](const char* name) { return object(name, {}, false); };
        p.AnimWheat = animator(object("TrailerGrain"));
        p.Wheat = object("Wheat");
        p.Bales = hidden("Bales");
        s.tractor = vehicle_object("Tractor");
        p.LevelCompleteTrig = hidden("LevelCompleteTrig");
        p.LevelCompleteTrig2 = hidden("LevelCompleteTrig2");
        p.LevelCompleteTrig3 = hidden("LevelCompleteTrig3");
        p.Cows = hidden("Cows");
        p.Fertilizer = hidden("Fertilizer");
        p.TractorCam = object("TractorCam");
        // The arrow lies two levels below TractorCam and is not assigned to any field of the
        // place, so the component has to reach it by other means.
        SceneObject rig = object("ArrowRig", p.TractorCam);
        s.arrow = object("DirectionArrow", rig, false);
        add<LookAtTargetController11>(s.arrow);
        p.Cam = object("Cam");
        p.Logs = hidden("Logs");
        p.Arrow1 = hidden("Arrow1");
        p.Arrow2 = object("Arrow2");
        p.Tractor4wheel = object("Tractor4wheel");
        p.TractorMain4Wheel = hidden("TractorMain4Wheel");
        p.TractorMainOld = object("TractorMainOld");
        p.GrainDrop = particles(object("GrainDrop"));
        p.TractorWheat = hidden("TractorWheat");
        p.TractorWheat2 = hidden("TractorWheat2");
        p.ScreenFade = hidden("ScreenFade");
        s.marker = object("TractorPosition");
        // The tractor change must move the tractor to this position and also give it this
        // rotation; the test compares both.
        s.marker.set_position({100, 1, -40});
        s.marker.set_rotation(from_euler_degrees({0, -90, 0}));
        p.WheelsTractor1 = {object("OldWheel"), object("OldWheel")};
        p.WheelsTractor2 = {hidden("NewWheel"), hidden("NewWheel")};

        // The place gets the same handles that props holds, so what it does to an object can be
        // read through props.
        OutsideFieldTrigger& b = *s.place;
        b.AnimWheat = p.AnimWheat;
        b.Wheat = p.Wheat;
        b.Bales = p.Bales;
        b.Tractor = s.tractor;
        b.LevelCompleteTrig = p.LevelCompleteTrig;
        b.LevelCompleteTrig2 = p.LevelCompleteTrig2;
        b.LevelCompleteTrig3 = p.LevelCompleteTrig3;
        b.Cows = p.Cows;
        b.Fertilizer = p.Fertilizer;
        b.TractorCam = p.TractorCam;
        b.Cam = p.Cam;
        b.Logs = p.Logs;
        b.Arrow1 = p.Arrow1;
        b.Arrow2 = p.Arrow2;
        b.Tractor4wheel = p.Tractor4wheel;
        b.TractorMain4Wheel = p.TractorMain4Wheel;
        b.TractorMainOld = p.TractorMainOld;
        b.GrainDrop = p.GrainDrop;
        b.TractorWheat = p.TractorWheat;
        b.TractorWheat2 = p.TractorWheat2;
        b.ScreenFade = p.ScreenFade;
        b.TractorPosition = s.marker;
        b.WheelsTractor1 = p.WheelsTractor1;
        b.WheelsTractor2 = p.WheelsTractor2;
        return s;
    }

    // The load that has come in behind the fade, if any.
    static Load seen(const Props& p) {
        // The first active object wins, so the order matters if two are on at once. TractorWheat2
        // marks the wheat load; TractorWheat is not consulted, as it belongs to the grain loading
        // that is tested separately.
        if (p.Cows.active_self()) return Load::Cows;
        if (p.Fertilizer.active_self()) return Load::Fertilizer;
        if (p.Logs.active_self()) return Load::Logs;
        if (p.Bales.active_self()) return Load::Bales;
        if (p.TractorWheat2.active_self()) return Load::Wheat;
        if (p.TractorMain4Wheel.active_self()) return Load::TractorChange;
        return Load::None;
    }
};

// What each level's places do: a "FillTrigger" collider at any place, a "TriggerChange"
// collider at a place tagged "TractorChange".
struct DispatchCase {
    // The tests select one of the two columns through a pointer to member, so both must stay of
    // type Load.
    int level;
    Load fill;
    Load change;
};
// clang-format off
constexpr std::array<DispatchCase, 17> kDispatch{{
    {0,  Load::None,       Load::None},
    {1,  Load::None,       Load::None},
    {2,  Load::None,       Load::None},
    {3,  Load::None,       Load::None},
    {4,  Load::None,       Load::None},
    {5,  Load::None,       Load::None},
    {6,  Load::None,       Load::None},
    {7,  Load::Cows,       Load::TractorChange},
    {8,  Load::Fertilizer, Load::None},
    {9,  Load::Cows,       Load::None},
    {10, Load::Bales,      Load::TractorChange},
    {11, Load::Wheat,      Load::TractorChange},
    {12, Load::Logs,       Load::None},
    {13, Load::Cows,       Load::None},
    {14, Load::Logs,       Load::None},
    {15, Load::Fertilizer, Load::None},
    {16, Load::None,       Load::None},
}};
// clang-format on

TEST_F(LoadingPlaces, EachLevelBeginsItsOwnEvent) {
    struct Entry {
        const char* entering;
        const char* own;
        Load DispatchCase::*expected; // null: never anything
    };
    // A fill works whatever the place's own tag is, so it appears with both tags. The change needs
    // both the entering tag and the place's tag, so "TriggerChange" at an "Untagged" place expects
    // nothing.
    const std::array<Entry, 6> entries{{
        {"FillTrigger", "Untagged", &DispatchCase::fill},
        {"FillTrigger", "TractorChange", &DispatchCase::fill},
        {"TriggerChange", "TractorChange", &DispatchCase::change},
        {"TriggerChange", "Untagged", nullptr},
        {"Attach", "TractorChange", nullptr},
        {"Untagged", "Untagged", nullptr},
    }};
    for (const DispatchCase& c : kDispatch) {
        for (const Entry& e : entries) {
            // Applies the chosen column to this level's row: "TriggerChange" at "TractorChange"
            // gives TractorChange in level 7 but None in level 8.
            Load expected = e.expected ? c.*e.expected : Load::None;
            SCOPED_TRACE("level " + std::to_string(c.level) + ", " + e.entering + " at " + e.own + ": " +
                         name_of(expected));
            new_process();
            play_level(c.level);
            Scene s = place(e.own);
            start();
            frame();
            enter(s.self, probe(e.entering));
            bool fires = expected != Load::None;
            // These hold at the moment of entry, before any frame passes: an event switches off
            // the place's collider, holds the tractor and shows the fade.
            EXPECT_EQ(s.self.collider().enabled(), !fires);
            EXPECT_EQ(frozen(s.tractor), fires);
            EXPECT_EQ(s.props.ScreenFade.active_self(), fires);
            // The load is looked for at 1.5 seconds and the end at 1.5 + 3.5 = 5 seconds, when an
            // event destroys its place. Where nothing fires, the place must still exist.
            after(1.5f);
            EXPECT_EQ(seen(s.props), expected);
            after(3.5f);
            EXPECT_EQ(static_cast<bool>(s.self), !fires);
            // True in both outcomes: the tractor was either let go by the event or left alone
            // throughout.
            EXPECT_TRUE(released(s.tractor));
        }
    }
}

TEST_F(LoadingPlaces, ALoadingPlaceHoldsTheTractorForFiveSeconds) {
    struct Case {
        int level;
        Load load;
    };
    const std::array<Case, 9> cases{{{7, Load::Cows},
                                     {9, Load::Cows},
                                     {13, Load::Cows},
                                     {12, Load::Logs},
                                     {14, Load::Logs},
                                     {10, Load::Bales},
                                     {8, Load::Fertilizer},
                                     {15, Load::Fertilizer},
                                     {11, Load::Wheat}}};
    struct Moment {
        // Rows come in pairs around each change, the last frame before it and the frame where it
        // shows: 90 for the load at 1.5 seconds, 180 for the fade at 3 and 300 for the release at
        // 5.
        int frame; // after the entry
        bool loaded, fade, frozen, gone;
    };
    // clang-format off
    const std::array<Moment, 7> timeline{{
        {0,   false, true,  true,  false},
        {89,  false, true,  true,  false},
        {90,  true,  true,  true,  false},
        {179, true,  true,  true,  false},
        {180, true,  false, true,  false},
        {299, true,  false, true,  false},
        {300, true,  false, false, true},
    }};
    // clang-format on
    for (const Case& c : cases) {
        new_process();
        play_level(c.level);
        Scene s = place();
        SceneObject zone = s.props.LevelCompleteTrig;
        start();
        frame();
        enter(s.self, probe("FillTrigger"));
        int done = 0;
        for (const Moment& m : timeline) {
            SCOPED_TRACE("level " + std::to_string(c.level) + ", frame " + std::to_string(m.frame));
            // The table counts from the entry while frames() advances from now, so only the
            // difference is run: 89 frames to reach 89, then 1 to reach 90, then 89 to reach 179.
            frames(m.frame - done);
            done = m.frame;
            EXPECT_EQ(seen(s.props), m.loaded ? c.load : Load::None);
            EXPECT_EQ(s.props.ScreenFade.active_self(), m.fade);
            EXPECT_EQ(frozen(s.tractor), m.frozen);
            EXPECT_EQ(released(s.tractor), !m.frozen);
            EXPECT_EQ(static_cast<bool>(s.self), !m.gone);
            // The wheat loading shows its completion zone only with the release.
            bool zone_on = c.load == Load::Wheat ? m.gone : m.loaded;
            EXPECT_EQ(zone.active_self(), zone_on);
        }
        // The other two zones stay hidden for each load, including levels 10 and 11, where the
        // tractor change opens one of them.
        EXPECT_FALSE(s.props.LevelCompleteTrig2.active_self());
        EXPECT_FALSE(s.props.LevelCompleteTrig3.active_self());
    }
}

TEST_F(LoadingPlaces, TheFertilizerLoadingShowsTheDirectionArrowAndSwapsArrowsInLevel8) {
    for (int level : {8, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        new_process();
        play_level(level);
        Scene s = place();
        start();
        frame();
        enter(s.self, probe("FillTrigger"));
        after(1.5f);
        EXPECT_TRUE(s.arrow.active_self());
        // Only level 8 swaps the arrows; level 15 must keep the state from place(), with Arrow1
        // hidden and Arrow2 shown.
        EXPECT_EQ(s.props.Arrow1.active_self(), level == 8);
        EXPECT_EQ(s.props.Arrow2.active_self(), level != 8);
    }
}

TEST_F(LoadingPlaces, TheWheatLoadingRunsWithNeitherOptionalField) {
    play_level(11);
    Scene s = place();
    // Cleared after the wiring and before start(). With TractorWheat2 unset, seen() cannot
    // recognise the load, so the test follows the fade, the release and the completion zone
    // instead.
    s.place->Wheat = {};
    s.place->TractorWheat2 = {};
    start();
    frame();
    enter(s.self, probe("FillTrigger"));
    after(3);
    EXPECT_FALSE(s.props.ScreenFade.active_self());
    EXPECT_TRUE(frozen(s.tractor));
    after(2);
    EXPECT_TRUE(released(s.tractor));
    EXPECT_TRUE(s.props.LevelCompleteTrig.active_self());
    EXPECT_FALSE(s.self);
}

TEST_F(LoadingPlaces, TheTractorChangeSwapsTheTractorAndOpensTheLevelsZone) {
    struct Case {
        // A pointer to member can name the zone before any scene exists; it is applied to the
        // props of the scene built for each case.
        int level;
        SceneObject Props::*zone;
    };
    for (Case c : {Case{7, &Props::LevelCompleteTrig}, Case{10, &Props::LevelCompleteTrig2},
                   Case{11, &Props::LevelCompleteTrig3}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        new_process();
        play_level(c.level);
        Scene s = place("TractorChange");
        const Props& p = s.props;
        start();
        frame();
        enter(s.self, probe("TriggerChange"));
        // Nothing is swapped through frame 89, and the next single frame does the whole exchange
        // of position, tractors and wheels while the fade still covers it.
        frames(89);
        EXPECT_TRUE(p.Tractor4wheel.active_self());
        EXPECT_FALSE(p.WheelsTractor2[0].active_self());
        frame();
        EXPECT_EQ(s.tractor.position(), s.marker.position());
        EXPECT_LT(angle_between(s.tractor.rotation(), s.marker.rotation()), 0.01f);
        EXPECT_FALSE(p.Tractor4wheel.active_self());
        EXPECT_FALSE(p.TractorMainOld.active_self());
        EXPECT_TRUE(p.TractorMain4Wheel.active_self());
        for (SceneObject w : p.WheelsTractor1)
            EXPECT_FALSE(w.active_self());
        for (SceneObject w : p.WheelsTractor2)
            EXPECT_TRUE(w.active_self());
        EXPECT_TRUE(p.ScreenFade.active_self());
        // Continues from frame 90: 90 more frames reach 180, where the fade has ended, then 119
        // and 1 reach 300, where the tractor is released as in the loadings.
        after(1.5f);
        EXPECT_FALSE(p.ScreenFade.active_self());
        frames(119);
        EXPECT_TRUE(frozen(s.tractor));
        frame();
        EXPECT_TRUE(released(s.tractor));
        // Checks all three zones, so opening an extra one fails as well as opening the wrong one.
        for (auto zone : {&Props::LevelCompleteTrig, &Props::LevelCompleteTrig2, &Props::LevelCompleteTrig3})
            EXPECT_EQ((p.*zone).active_self(), zone == c.zone);
        EXPECT_FALSE(s.self);
    }
}

TEST_F(LoadingPlaces, GrainLoadingStartsByNameAndEndsSixteenSecondsLater) {
    play_level(10);
    Scene s = place();
    const Props& p = s.props;
    start();
    frame();
    // The operation is started directly, with no entry to hold the tractor, so the test holds it
    // by hand; otherwise the release at the end would show no change.
    s.tractor.vehicle().set_enabled(false);
    s.tractor.rigid_body().set_kinematic(true);
    // Looked up by its name in the class information. The assertion stops the test before a
    // missing operation is called through a null pointer.
    const OperationInfo* op = s.place->class_info().find_operation("Delay1");
    ASSERT_NE(op, nullptr);
    op->invoke(*s.place, Value{});

    // The grain starts on frame 359 + 1 = 360, six seconds in, and stops 599 + 1 = 600 frames
    // later, ten seconds more, which makes the sixteen.
    frames(359);
    EXPECT_FALSE(p.GrainDrop.playing());
    EXPECT_FALSE(p.TractorWheat.active_self());
    frame();
    EXPECT_TRUE(p.GrainDrop.playing());
    EXPECT_TRUE(p.TractorWheat.active_self());
    EXPECT_EQ(p.AnimWheat.triggers(), std::vector<std::string>{"WheatStart"});
    frames(599);
    EXPECT_TRUE(p.GrainDrop.playing());
    EXPECT_TRUE(frozen(s.tractor));
    frame();
    EXPECT_FALSE(p.GrainDrop.playing());
    EXPECT_TRUE(p.TractorCam.active_self());
    EXPECT_FALSE(p.Cam.active_self());
    EXPECT_TRUE(released(s.tractor));
    EXPECT_TRUE(p.LevelCompleteTrig.active_self());
    EXPECT_FALSE(s.self);
}

// Adds nothing to LevelScene, and gives the tests of the smaller components a suite without the
// loading place's scene.
class SmallPlaces : public LevelScene {};

TEST_F(SmallPlaces, Level10TrigShowsTheButtonWhileALevel10ColliderIsInside) {
    SceneObject zone = object("Level10Zone");
    collider(zone);
    auto* trig = add<Level10Trig>(zone);
    trig->GrainDropBtn = object("GrainDropBtn", {}, false);
    SceneObject trailer = probe("Level10");
    SceneObject other = probe("Attach");
    start();
    frame();
    enter(zone, other);
    EXPECT_FALSE(trig->GrainDropBtn.active_self());
    enter(zone, trailer);
    EXPECT_TRUE(trig->GrainDropBtn.active_self());
    // The other collider leaves while the trailer is still inside, so the button must stay; the
    // frame in between would reveal a change made on update.
    leave(zone, other);
    frame();
    EXPECT_TRUE(trig->GrainDropBtn.active_self());
    leave(zone, trailer);
    EXPECT_FALSE(trig->GrainDropBtn.active_self());
}

TEST_F(SmallPlaces, ParentTyreFollowsTheRotationOnly) {
    SceneObject leader = object("Tyre");
    SceneObject follower = object("Tyre2");
    // Differs from the position given to the leader below, so a copied position would show as (9,
    // 9, 9) instead of (1, 2, 3).
    follower.set_position({1, 2, 3});
    auto* tyre = add<ParentTyre>(follower);
    tyre->SetParentTyre = leader;
    start();
    frame();
    leader.set_rotation(from_euler_degrees({30, 0, 0}));
    leader.set_position({9, 9, 9});
    frame();
    EXPECT_LT(angle_between(follower.rotation(), leader.rotation()), 0.01f);
    EXPECT_EQ(follower.position(), (Vec3{1, 2, 3}));
}

} // namespace
} // namespace hb::test
