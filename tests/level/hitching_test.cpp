// Hitching: the attach zones, the swap of ground and mounted copies in both modes, the
// lorry's level triggers, the action-button zone of levels 4 to 6 and detaching.
#include <cmath>
#include <set>

#include "level/level_scene.hpp"

namespace hb::test {
namespace {

// Compares two unit quaternions by the absolute value of their dot product, which is 1 when they
// describe the same rotation. Both must be normalized: with h = sqrt(0.5), {0, h, 0, h} against
// itself gives 0.5 + 0.5 = 1.
void expect_near(Quat a, Quat b, const std::string& what) {
    // q and -q are the same rotation.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // The dot product is the cosine of half the angle between the rotations, so a tolerance of
    // 1e-5 lets through a difference of about half a degree.
    EXPECT_NEAR(d, 1, 1e-5) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                            << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

class Hitching : public LevelScene {
protected:
    // A level scene with no level set up, the markers and attach buttons all showing.
    void ready(int stored_level = 0, bool simul = false) {
        // Level 0 is played first and the wanted number stored afterwards. The hitching code then
        // reads that number without its level set-up having moved or destroyed anything.
        play(0);
        for (SceneObject o : cutter->Arrows)
            o.activate();
        for (SceneObject o : cutter->AttachBtn)
            o.activate();
        prefs.set_int(key::LevelNumber, stored_level);
        prefs.set_int(key::Simul, simul ? 1 : 0);
    }
    // Drives the hitch point into the attach zone for `index`.
    void hitch(int index) {
        // Zones exist only for the seven implements. Any other index borrows zone 1, whose tag is
        // valid, so the index alone decides the outcome. count() is asked first because operator[]
        // would insert an empty handle.
        SceneObject zone = zones.count(index) ? zones[index] : zones[1];
        zone.behaviour<EquipmentAttach>()->AttachObjIndex = index;
        enter(zone, hitch_point);
    }
    // As the hitching routine's delayed call runs it.
    void hide_screen_fade() { classes.find<Cutter>()->find_operation("HideScreenFade")->invoke(*cutter, {}); }
    // Returns nullptr for an index that has no implement, which callers use to tell the two kinds
    // apart.
    static const Copies* copies(int index) {
        for (const Copies& c : kCopies)
            if (c.index == index) return &c;
        return nullptr;
    }
};

// The swap is due at frame 60 and the lift at frame 150. The checks fall at frames 58, 61, 148 and
// 151, close on either side of each.
TEST_F(Hitching, FadesSwapsAfterOneSecondAndLiftsTheFadeAtTwoAndAHalf) {
    play(1);
    SceneObject tractor = named["Tractor"];
    Quat pointing = from_euler_degrees({20, 70, 0});
    arrow_object.set_rotation(pointing);
    // The expected heading: the arrow's quaternion without x, scaled back to unit length.
    Quat turned = normalized({0, pointing.y, pointing.z, pointing.w});

    enter(zones[1], hitch_point);
    EXPECT_TRUE(named["ScreenFadeObj"].active_self());
    frames(58);
    EXPECT_FALSE(named["Rower"].active_self());
    EXPECT_TRUE(named["Rower2"].active_self());
    expect_near(tractor.rotation(), Quat{}, "before the swap");

    frames(3);
    EXPECT_TRUE(named["Rower"].active_self());
    EXPECT_FALSE(named["Rower2"].active_self());
    EXPECT_TRUE(named["Trailer"].active_self());
    EXPECT_FALSE(named["Arrow0"].active_self());
    EXPECT_TRUE(named["ScreenFadeObj"].active_self());
    expect_near(tractor.rotation(), turned, "at the swap");

    // Undoes the turn made at the swap, so the last check can pass only if the tractor is turned a
    // second time when the fade lifts.
    tractor.set_rotation({});
    frames(87); // 2.47 s
    EXPECT_TRUE(named["ScreenFadeObj"].active_self());
    frames(3);
    EXPECT_FALSE(named["ScreenFadeObj"].active_self());
    expect_near(tractor.rotation(), turned, "when the fade lifts");
}

// The tractor takes the arrow's rotation with its x component dropped.
TEST_F(Hitching, TheTractorTurnsTheWayTheArrowPoints) {
    play(1);
    SceneObject tractor = named["Tractor"];
    struct TurnCase {
        Quat arrow;
        Quat tractor;
    };
    // Sine and cosine of 45 degrees, the half angle of a quarter turn.
    const float h = std::sqrt(0.5f);
    // In the fourth row dropping x leaves a length of sqrt(0.75), about 0.866, so each remaining
    // 0.5 becomes about 0.577. In the last row a zero quaternion is left, which cannot be
    // normalized.
    const TurnCase cases[] = {
        {{}, {}},
        {{0, h, 0, h}, {0, h, 0, h}}, // a quarter turn about up: unchanged
        {{h, 0, 0, h}, {0, 0, 0, 1}}, // pitched down: level again
        {{0.5f, 0.5f, 0.5f, 0.5f}, normalized({0, 0.5f, 0.5f, 0.5f})},
        {{1, 0, 0, 0}, {0, 0.6f, 0, 0.8f}}, // nothing left of it: the tractor keeps its rotation
    };
    for (const TurnCase& c : cases) {
        // A valid rotation that differs from the first four expected results, so a tractor that
        // was not turned is told apart from one that was.
        tractor.set_rotation({0, 0.6f, 0, 0.8f});
        arrow_object.set_rotation(c.arrow);
        named["ScreenFadeObj"].activate();
        hide_screen_fade();
        EXPECT_FALSE(named["ScreenFadeObj"].active_self());
        expect_near(tractor.rotation(), c.tractor, "arrow x " + std::to_string(c.arrow.x));
    }
    // No arrow on the camera rig: the fade still lifts and the tractor stays as it is.
    arrow_object.destroy();
    // The frame lets the destruction take effect before the fade is lifted, so the arrow is really
    // gone when the tractor would be turned.
    frame();
    named["ScreenFadeObj"].activate();
    hide_screen_fade();
    EXPECT_FALSE(named["ScreenFadeObj"].active_self());
    expect_near(tractor.rotation(), {0, 0.6f, 0, 0.8f}, "no arrow");
}

struct SwapCase {
    int index;
    bool simul;
};
void PrintTo(const SwapCase& c, std::ostream* os) {
    *os << c.index << (c.simul ? " simul" : " normal");
}

class Swap : public Hitching, public ::testing::WithParamInterface<SwapCase> {};

// Builds the full set of changes that one hitch may cause and compares it with what changed. An
// object that changes without being listed fails the case just as an expected change that does not
// happen.
TEST_P(Swap, ChangesExactlyTheImplementsObjects) {
    const auto [index, simul] = GetParam();
    ready(0, simul);
    // In Simul mode another implement is on the tractor already.
    const Copies* other = copies(index == 6 ? 1 : 6);
    if (simul) {
        named[other->mounted].activate();
        named[other->ground].deactivate();
        named["Trailer"].activate();
    }
    // Taken after the preparation above, so the other implement's mounting is not counted as part
    // of the hitch.
    auto before = snapshot();
    hitch(index);
    // 70 frames lie past the swap at 60 and before the lift at 150, which is why the fade is
    // expected to be still showing.
    frames(70);

    std::set<std::string> expected{"ScreenFadeObj: inactive -> active"};
    const Copies* c = copies(index);
    // An index without an implement swaps nothing, so the fade is the only change left in the set.
    if (c) {
        expected.insert(std::string(c->mounted) + ": inactive -> active");
        expected.insert(std::string(c->ground) + ": active -> inactive");
        // Index 9 is the one implement that goes on without the trailer.
        bool trailer = index != 9;
        if (index == 9)
            expected.insert("AttachBtn8: active -> inactive");
        else {
            // Markers and buttons count from zero, so index 2 hides Arrow1 and AttachBtn1. Index 9
            // has a button, number 8, but no marker, as there are only seven of those.
            expected.insert("Arrow" + std::to_string(index - 1) + ": active -> inactive");
            expected.insert("AttachBtn" + std::to_string(index - 1) + ": active -> inactive");
        }
        // Simul mode first puts the other implement back on the ground. The trailer was showing
        // already, so it appears in the set only when index 9 hides it.
        if (simul) {
            expected.insert(std::string(other->mounted) + ": active -> inactive");
            expected.insert(std::string(other->ground) + ": inactive -> active");
            if (!trailer) expected.insert("Trailer: active -> inactive");
            expected.insert("DetachBtn: inactive -> active");
        } else if (trailer) {
            expected.insert("Trailer: inactive -> active");
        }
    }
    auto got = changes(before, snapshot());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);
    // With an unknown index the trailer keeps its earlier state: showing in Simul mode, where the
    // preparation activated it, and hidden otherwise.
    EXPECT_EQ(named["Trailer"].active_self(), c ? index != 9 : simul);
}

INSTANTIATE_TEST_SUITE_P(EveryIndex, Swap, ::testing::ValuesIn([] {
                             std::vector<SwapCase> v;
                             // Twelve indices in two modes give 24 cases. The first seven indices
                             // have an implement; 0, 7, 8, 10 and -1 do not.
                             for (bool simul : {false, true})
                                 for (int i : {1, 2, 3, 4, 5, 6, 9, 0, 7, 8, 10, -1})
                                     v.push_back({i, simul});
                             return v;
                         }()),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -1 becomes Minus1.
                             int i = info.param.index;
                             return (i < 0 ? "Minus" + std::to_string(-i) : std::to_string(i)) +
                                    (info.param.simul ? "Simul" : "Normal");
                         });

// Hitching the lorry switches on the stored level's trigger.
TEST_F(Hitching, TheLorrySwitchesOnItsLevelsTrigger) {
    const char* triggers[] = {"Level3Trigger",    "Level5Trigger",  "Level9Trigger",        "Level11Trigger",
                              "LevelBaleTrigger", "Level13Trigger", "LevelSackOnceTrigger", "LevelLogsTrigger"};
    // The trigger names are no guide to the level: 14 switches on Level3Trigger and 7 switches on
    // Level5Trigger. Levels not listed switch on none.
    std::map<int, std::string> normal{{14, "Level3Trigger"},       {7, "Level5Trigger"},     {9, "Level9Trigger"},
                                      {11, "Level11Trigger"},      {10, "LevelBaleTrigger"}, {13, "Level13Trigger"},
                                      {15, "LevelSackOnceTrigger"}};
    // Simul mode differs in two places: level 14 has no trigger, and level 15 uses the logs
    // trigger instead of the sack one.
    std::map<int, std::string> simul = normal;
    simul.erase(14);
    simul[15] = "LevelLogsTrigger";
    for (bool s : {false, true})
        for (int level = 0; level <= 16; ++level) {
            ready(level, s);
            hitch(6);
            frames(70);
            std::vector<std::string> on;
            // Collects all the triggers that are on, so the comparison also catches a second one
            // beside the right one.
            for (const char* t : triggers)
                if (named[t].active_self()) on.push_back(t);
            auto& table = s ? simul : normal;
            std::vector<std::string> want;
            if (table.count(level)) want.push_back(table[level]);
            EXPECT_EQ(on, want) << "level " << level << (s ? " simul" : " normal");
            // Each of the 34 combinations gets a fresh runtime, so neither objects nor
            // process-wide fields carry over. The fixture's own teardown still follows the last
            // one.
            TearDown();
            make_runtime();
        }
}

TEST_F(Hitching, LevelsFourToSixShowTheirActionButton) {
    struct ButtonCase {
        int level;
        const char* button; // nullptr: none
    };
    // The button numbers run 1, 2, 0 for levels 4, 5 and 6, so they cannot be worked out as level
    // minus 4.
    for (ButtonCase c : {ButtonCase{4, "ActionButton1"}, ButtonCase{5, "ActionButton2"}, ButtonCase{6, "ActionButton0"},
                         ButtonCase{3, nullptr}, ButtonCase{7, nullptr}, ButtonCase{0, nullptr}}) {
        ready(c.level);
        hitch(1);
        // Checked straight after the entry: the button zone appears at once and does not wait for
        // the swap a second later.
        EXPECT_EQ(named["ButtonTrigger"].active_self(), c.button != nullptr) << c.level;
        // The tractor drives into the button zone after the fade has lifted.
        frames(160);
        // The zone and the fade are switched on by hand, because on the other levels the hitch
        // left the zone hidden and the earlier fade has lifted by now.
        named["ButtonTrigger"].activate();
        named["ScreenFadeObj"].activate();
        enter(named["ButtonTrigger"], probe("Untagged"));
        for (int k = 0; k < 3; ++k) {
            std::string b = "ActionButton" + std::to_string(k);
            EXPECT_EQ(named[b].active_self(), c.button && b == c.button) << c.level << " " << b;
        }
        // The button zone lifts the fade after three seconds, frame 180; the checks fall at frames
        // 178 and 182. On levels without a button nothing lifts it.
        frames(178);
        EXPECT_TRUE(named["ScreenFadeObj"].active_self()) << c.level;
        frames(4);
        EXPECT_EQ(named["ScreenFadeObj"].active_self(), c.button == nullptr) << c.level;
        TearDown();
        make_runtime();
    }
}

TEST_F(Hitching, EveryEntryFadesAgainAndStartsAnotherHitch) {
    ready(0);
    hitch(2);
    frames(30);
    // Hidden by hand so that the second entry has to show it again.
    named["ScreenFadeObj"].deactivate();
    hitch(2);
    EXPECT_TRUE(named["ScreenFadeObj"].active_self());
    // Frame 62 counted from the first entry: its swap is done, while the second one is due at
    // frame 90.
    frames(32);
    EXPECT_TRUE(named["SeedLine"].active_self());
    EXPECT_FALSE(named["SeedLine2"].active_self());
    // The second swap finds the same objects in the same states.
    auto swapped = snapshot();
    frames(40);
    EXPECT_TRUE(changes(swapped, snapshot()).empty());
    // The first entry's lift at frame 150 hides the fade although the second entry's lift is still
    // to come at 180. That later lift then finds it hidden already.
    frames(60); // 2.7 s after the first entry
    EXPECT_FALSE(named["ScreenFadeObj"].active_self());
    frames(60);
    EXPECT_FALSE(named["ScreenFadeObj"].active_self());
}

// Both tags have to match. First a wrong object enters a proper zone, then the hitch point enters
// a zone whose tag names no implement; neither shows the fade or swaps anything, even after 90
// frames.
TEST_F(Hitching, OnlyTheHitchPointInAnImplementsZoneStartsAHitch) {
    ready(0);
    enter(zones[3], probe("Player"));
    SceneObject stray = object("StrayZone", {}, true, "Untagged");
    collider(stray);
    add<EquipmentAttach>(stray)->AttachObjIndex = 3;
    world().run_creation(stray);
    frame();
    enter(stray, hitch_point);
    frames(90);
    EXPECT_FALSE(named["ScreenFadeObj"].active_self());
    EXPECT_FALSE(named["SeedDrop"].active_self());
    EXPECT_TRUE(named["SeedDrop2"].active_self());
}

TEST_F(Hitching, AZoneEnteredBeforeItsFirstFrameStillHitches) {
    ready(0);
    SceneObject fresh = object("FreshZone", {}, true, "Lorry");
    collider(fresh);
    add<EquipmentAttach>(fresh)->AttachObjIndex = 6;
    world().run_creation(fresh);
    // No frame runs between creation and this entry, so the zone must not rely on anything
    // prepared in its first frame.
    enter(fresh, hitch_point);
    EXPECT_TRUE(named["ScreenFadeObj"].active_self());
    frames(61);
    EXPECT_TRUE(named["Lorry"].active_self());
}

TEST_F(Hitching, AnythingLeavingAZoneHidesItsSigns) {
    ready(0);
    // An untagged object is enough: unlike entering, leaving does not look at the tag. Only the
    // signs of the zone that was left are hidden.
    leave(zones[4], probe("Untagged"));
    for (const char* n : {"ZoneAttach4", "ZoneReverse4", "ZoneForward4"})
        EXPECT_FALSE(named[n].active_self()) << n;
    EXPECT_TRUE(named["ZoneAttach5"].active_self());
}

TEST_F(Hitching, TheRoutineBelongsToTheZone) {
    ready(0);
    hitch(4);
    frames(30);
    // The zone goes at frame 30, halfway to the swap, and its waiting routine ends with it, so the
    // water tank is not exchanged.
    zones[4].destroy();
    frames(40);
    EXPECT_FALSE(named["WaterTank"].active_self());
    EXPECT_TRUE(named["WaterTank2"].active_self());
    // The fade is the controller's own delayed call and still lifts.
    frames(90);
    EXPECT_FALSE(named["ScreenFadeObj"].active_self());
}

TEST_F(Hitching, DetachReturnsEveryImplementToTheGround) {
    // Simul mode is needed here, because a hitch in normal mode does not show the detach button.
    ready(0, /*simul=*/true);
    hitch(3);
    frames(70);
    ASSERT_TRUE(named["DetachBtn"].active_self());
    cutter->Detach();
    EXPECT_FALSE(named["Trailer"].active_self());
    EXPECT_FALSE(named["DetachBtn"].active_self());
    for (const Copies& c : kCopies) {
        EXPECT_FALSE(named[c.mounted].active_self()) << c.mounted;
        EXPECT_TRUE(named[c.ground].active_self()) << c.ground;
    }
}

// Level 1 destroyed every ground implement but the cultivator: showing them all again
// skips what is gone.
TEST_F(Hitching, SimulModeSkipsGroundImplementsTheLevelDestroyed) {
    // Unlike ready(), this runs the real level 1 set-up, which removes ground objects before the
    // hitch.
    play(1, /*simul=*/true);
    for (int k = 0; k < 7; ++k)
        EXPECT_TRUE(named["Activator" + std::to_string(k)].active_self());
    EXPECT_FALSE(named["Arrow0"].active_self());
    hitch(2);
    frames(70);
    EXPECT_TRUE(named["SeedLine"].active_self());
    EXPECT_TRUE(named["Rower2"].active_self());
    // The handle itself tests false, which means destroyed and not merely hidden.
    EXPECT_FALSE(named["SeedLine2"]);
    cutter->Detach();
    frame();
    EXPECT_TRUE(named["Rower2"].active_self());
    EXPECT_FALSE(named["SeedLine"].active_self());
    for (const char* gone : {"SeedDrop2", "WaterTank2", "PestTank2", "Lorry2", "GroundCutter"})
        EXPECT_FALSE(named[gone]) << gone;
}

TEST_F(Hitching, APauseHoldsTheHitch) {
    ready(0);
    hitch(5);
    cutter->Pause();
    // Three seconds' worth of frames would cover both the swap and the lift, but both waits run on
    // game time and Pause has stopped it. After Back the full second is still to run.
    frames(180);
    EXPECT_FALSE(named["PestTank"].active_self());
    EXPECT_TRUE(named["ScreenFadeObj"].active_self());
    cutter->Back();
    frames(61);
    EXPECT_TRUE(named["PestTank"].active_self());
}

} // namespace
} // namespace hb::test
