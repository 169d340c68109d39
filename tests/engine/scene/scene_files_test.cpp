/*
 * Checks how scene YAML is turned into live objects and which messages a faulty scene gives. Text
 * goes through SceneFiles::prepare_text, or through a project opened with SceneFiles::open; the
 * result is a plan or null, with diagnostics placed by line and column. Building a plan puts
 * objects into the fixture's runtime, where at() and behaviour() look them up by path. Three small
 * behaviour classes are the targets of fields, lists and calls from buttons and sliders, and a
 * file-wide counter records creations. The error tables expect exactly one diagnostic per case, so
 * an input there must hold just one mistake.
 */
#include "engine/scene/scene_files.hpp"

#include <fstream>
#include <sstream>

#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

using engine::Diagnostic;
using engine::SceneFiles;
using engine::SceneLoadOptions;

// Counts Gate::on_create calls over the whole process; SetUp puts it back to 0, so a test reads
// only its own creations.
int g_created = 0;

// A gate with one needed reference and a field of every common kind.
class Gate : public Behaviour {
public:
    // The names given here are what scene files write and what the messages quote, so renaming one
    // breaks both the fixtures and the expected texts.
    static void describe(Describe<Gate>& d) {
        // With no Need argument a reference counts as needed: leaving Door out gives a warning, or
        // an error in strict mode. Plain values such as Count and Title may be left out without a
        // message.
        d.field("Door", &Gate::Door);
        d.field("Label", &Gate::Label, Need::Optional);
        d.field("Speed", &Gate::Speed);
        d.field("Count", &Gate::Count);
        d.field("Title", &Gate::Title);
        // The third argument is the least number of entries; 0 with Need::Optional lets a scene
        // leave Bars out.
        d.list("Bars", &Gate::Bars, 0, Need::Optional);
        d.field("Next", &Gate::Next, Need::Optional);
        // Registered so that a scene naming it gets its own message, that this is the behaviour's
        // own state, and not the one for an unknown field.
        d.hidden("state", &Gate::state);
        d.global("opened", &Gate::opened, 0);
        // The three kinds of operation differ in the argument a binding must give: op takes none,
        // op_int a whole number, op_slider a slider. Calling Swing with an argument, or SetCount
        // without one, is reported as a mistake.
        d.op("Swing", &Gate::Swing);
        d.op_int("SetCount", &Gate::SetCount);
        d.op_slider("Watch", &Gate::Watch);
    }
    // Creation is counted here and not in a constructor, so the tests can tell building an object
    // from running its first moment.
    void on_create() override { ++g_created; }
    void Swing() {
        ++swings;
        ++opened;
    }
    void SetCount(int n) { Count = n; }
    // Does nothing when called; it is here so that a binding can ask for a slider on an object
    // that has none.
    void Watch(Slider) {}

    // Door is the one needed reference of Gate. Scenes that test something else set it to "." (the
    // object itself) so that no extra diagnostic appears.
    SceneObject Door;
    TextLabel Label;
    float Speed = 1;
    int Count = 0;
    std::string Title;
    std::vector<SceneObject> Bars;
    Ref<Gate> Next;
    int state = 0;
    // Not described to the class table, so only Swing changes it; a test reads it to see that a
    // button reached this very gate.
    int swings = 0;
    static int opened;
};
// Shared by all gates and not reset in SetUp, so a test that checks it must allow for swings made
// by earlier tests.
int Gate::opened = 0;

// The game indexes its lists directly: a list with a minimum length.
class Fence : public Behaviour {
public:
    // With a minimum of 3, a list of two posts is refused, and so is a wildcard that finds only
    // two children.
    static void describe(Describe<Fence>& d) { d.list("Posts", &Fence::Posts, 3); }
    std::vector<SceneObject> Posts;
};

class Counter : public Behaviour {
public:
    static void describe(Describe<Counter>& d) {
        // A minimum of 2 makes leaving Gates out an error even when strict is off, while the
        // needed Bar below only warns then.
        d.list("Gates", &Counter::Gates, 2);
        d.field("Bar", &Counter::Bar);
        d.field("Chime", &Counter::Chime, Need::Optional);
        d.hidden("Total", &Counter::Total);
        d.op_int("Add", &Counter::Add);
        d.op_slider("Follow", &Counter::Follow);
    }
    void Add(int n) { Total += n; }
    // Keeps both the slider handed over and its value at the time of the call, so a test can check
    // that the binding passed the right component after the value had changed.
    void Follow(Slider s) {
        followed = s;
        last_value = s.value();
    }

    std::vector<Ref<Gate>> Gates;
    Slider Bar;
    AudioClip Chime;
    int Total = 0;
    Slider followed;
    // Starts at -1 so that a call with value 0 can be told from no call at all.
    float last_value = -1;
};

// Reads in binary mode so that line ends and a NUL byte reach the parser unchanged, which the
// expected columns rely on. A file that cannot be opened gives an empty string, not a failure
// here.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// HB_TEST_SCENES must be a string literal, because the table of mistakes below also joins it to
// its neighbours at compile time.
const std::string scenes_dir = HB_TEST_SCENES;

class SceneFilesTest : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override {
        t.add<Gate>("Gate");
        t.add<Counter>("Counter");
        t.add<Fence>("Fence");
    }
    // The base SetUp runs first, then the state of this fixture is set. Clip names are looked up
    // in the audio directory under assets_directory, so the error fixtures share the sounds of the
    // project.
    void SetUp() override {
        RuntimeFixture::SetUp();
        g_created = 0;
        options.assets_directory = scenes_dir + "/project";
    }

    // The name "test.yaml" is only a label for the diagnostics; no such file is read. Options are
    // passed at each call, so a test may change them between two calls.
    std::unique_ptr<engine::PreparedScene> prepare(const std::string& yaml, std::vector<Diagnostic>& found) {
        return SceneFiles::prepare_text("test.yaml", yaml, classes, options, found);
    }
    std::unique_ptr<SceneFiles> open_project(std::vector<Diagnostic>& found) {
        return SceneFiles::open(scenes_dir + "/project", classes, options, found);
    }

    // The live object at an absolute path, or empty.
    SceneObject at(std::string_view path) {
        // Walks down one name at a time, starting from the slots without a parent. For
        // "/Farm/Field" the first part is "Farm" and leaves "Field"; the second leaves nothing and
        // ends the loop. The path must begin with '/', since one character is dropped unread.
        SceneObject current;
        std::vector<SceneObject> candidates;
        for (std::uint32_t i : world().order())
            if (world().slot(i).parent == 0) candidates.push_back(world().handle(i));
        path.remove_prefix(1);
        while (!path.empty()) {
            std::string_view part = path.substr(0, path.find('/'));
            // Drops the part and the slash after it. The last part has no slash, so the min keeps
            // the removal within what is left: 5 characters for "Field", not 6.
            path.remove_prefix(std::min(path.size(), part.size() + 1));
            // Cleared before each search, so a missing name gives an empty object and not the
            // parent found in the round before. If two siblings share the name, the later one
            // wins.
            current = {};
            for (SceneObject c : candidates)
                if (c.name() == part) current = c;
            if (!current) return {};
            candidates = current.children();
        }
        return current;
    }
    // Gives a bare pointer into the live world, null when the object has no such behaviour. A
    // pointer from before a reload must not be used after it; the reload test looks its Counter up
    // afresh.
    template <class T> T* behaviour(std::string_view path) { return at(path).behaviour<T>().get(); }

    SceneLoadOptions options;
};

// ---- Every kind of mistake: one fixture each, with its message and its place.

struct Mistake {
    // The file is a name under the errors directory. Line and column both count from 1 and point
    // at the value or key at fault, not at the start of the object.
    const char* file;
    int line, column;
    const char* message;
};

// A row must match its fixture to the character, so adding a line or a space before the mistake in
// the YAML means changing the numbers here. A note such as "repeated 2 more times" stands for
// three equal reports folded into one.
const Mistake mistakes[] = {
    {"syntax.yaml", 4, 9, "YAML syntax error: end of sequence flow not found"},
    {"unknown_class.yaml", 4, 16, "unknown behaviour class \"Gaet\" (did you mean \"Gate\"?)"},
    {"unknown_field.yaml", 5, 27, "class Gate has no field \"Sped\" (did you mean \"Speed\"?)"},
    {"private_field.yaml", 7, 11, "Gate.state is the behaviour's own state; a scene cannot assign it"},
    {"global_field.yaml", 7, 11, "Gate.opened is a process-wide field; a scene cannot assign it"},
    {"unknown_operation.yaml", 6, 33, "class Gate has no operation \"Swnig\" (did you mean \"Swing\"?)"},
    {"wrong_kind.yaml", 5, 24, "Gate.Door: expected a path to an object (/Root/Child or ./Child), found the number 3"},
    {"wrong_arg.yaml", 6, 53, "Gate.SetCount takes a whole number, found the number 2.5"},
    {"missing_object.yaml", 5, 24,
     "Gate.Door: no object at \"/Gatehouse/Dor\" (/Gatehouse has no child named \"Dor\")"},
    {"missing_component.yaml", 5, 34, "Gate.Label: /Gatehouse/Sign has no text label"},
    {"missing_behaviour.yaml", 5, 33, "Gate.Next: /Barn has no Gate behaviour"},
    {"short_list.yaml", 6, 18, "Fence.Posts needs at least 3 entries, found 2"},
    {"ambiguous_path.yaml", 5, 24,
     "Gate.Door: the path \"./Door\" is ambiguous: /Gatehouse has 2 children named \"Door\""},
    {"duplicate_clip.yaml", 3, 3, "duplicate clip name \"Click\" (first at 2:3)"},
    {"missing_clip_file.yaml", 2, 10,
     "clip \"Click\": there is no file \"clack.wav\" in " HB_TEST_SCENES "/project/audio"},
    {"unknown_template.yaml", 7, 17, "unknown template \"Stlak\" (did you mean \"Stalk\"?)"},
    {"unknown_template_param.yaml", 10, 18,
     "template \"Stalk\" has no parameter \"hieght\" (did you mean \"height\"?)"},
    {"unknown_body_param.yaml", 4, 38,
     "unknown template parameter $heigth in template \"Stalk\" (did you mean \"height\"?) (repeated 2 more times)"},
    {"unknown_component.yaml", 4, 7, "unknown component \"rigidbody\" (did you mean \"rigid_body\"?)"},
    {"negative_size.yaml", 4, 28, "collider size must not be negative, found -1"},
    {"wheel_count.yaml", 5, 25, "a vehicle has four wheels, found 6"},
    {"working_tags.yaml", 5, 54, "vehicle working_tags: expected a list of tags, found the text \"Rower\""},
    {"slider_range.yaml", 4, 21, "slider min 5 is above its max 1"},
    {"unknown_tag.yaml", 3, 10, "unknown tag \"Wheaat\" (did you mean \"Wheat\"?)"},
    {"self_template.yaml", 6, 21, "template \"Row\" uses itself"},
    {"unknown_key.yaml", 3, 5, "unknown object key \"postion\" (did you mean \"position\"?)"},
    {"not_a_wave.yaml", 2, 10,
     "clip \"Click\": \"not_a_wave.wav\" is not a WAVE file (it does not begin RIFF ... WAVE)"},
    {"nul_byte.yaml", 3, 16,
     "a NUL byte (0x00) in the text; a scene file holds no control bytes but tab and line ends"},
    {"too_deep.yaml", 4, 112, "lists and maps nest more than 100 deep here; a scene file nests at most 100"},
};

TEST_F(SceneFilesTest, EachKindOfMistakeHasItsMessageAndPlace) {
    // Gives the tag check a list to compare with: unknown_tag.yaml writes "Wheaat" and the message
    // suggests "Wheat" from here. The other fixtures run with the same list.
    options.tags = {"Wheat", "Player"};
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(m.file);
        std::string path = scenes_dir + "/errors/" + m.file;
        std::vector<Diagnostic> found;
        auto scene = SceneFiles::prepare_text(path, read_file(path), classes, options, found);
        EXPECT_EQ(scene, nullptr);
        // Must be an ASSERT, because found[0] is read next. A wrong count leaves the whole test,
        // so the fixtures after it in the table are not tried in that run.
        ASSERT_EQ(found.size(), 1u) << engine::diagnostics_text(found);
        EXPECT_TRUE(found[0].error);
        // Compares the full text with path, line and column, so a right message at the wrong place
        // fails too.
        EXPECT_EQ(found[0].text(),
                  path + ":" + std::to_string(m.line) + ":" + std::to_string(m.column) + ": " + m.message);
    }
}

TEST_F(SceneFilesTest, EveryMistakeOfAFileIsReportedInFileOrder) {
    std::string path = scenes_dir + "/errors/several.yaml";
    std::vector<Diagnostic> found;
    EXPECT_EQ(SceneFiles::prepare_text("several.yaml", read_file(path), classes, options, found), nullptr);
    EXPECT_EQ(engine::diagnostics_text(found),
              "several.yaml:4:12: layer must be 0 to 31, found 40\n"
              "several.yaml:7:24: Gate.Door: no object at \"/Nowhere\" (no root object is named \"Nowhere\")\n"
              "several.yaml:7:41: Gate.Count: expected a whole number, found the text \"many\"");
}

// Mistakes that need no fixture file of their own: values of the wrong kind and settings out
// of range, each with the message that names it.
TEST_F(SceneFilesTest, ValuesAreCheckedAgainstWhatTheyAreFor) {
    // Holds no place, because these cases are about the wording; the message is compared without
    // the file, line and column.
    struct Case {
        const char* yaml;
        const char* message;
    };
    // Gate cases unrelated to Door set it to "." to avoid a second diagnostic. Near the end, three
    // copies look for ./Row0, ./Row1 and ./Row2: the texts differ, so they fold into "and 2 more
    // at this place" and not into "repeated". The two large grids test the total, 1000 x 1000 =
    // 1000000 against 200000, and a single axis, where 2000000000 is refused by itself before a
    // product of 16000000000 matters.
    const Case cases[] = {
        {"objects: [{name: A, behaviours: [{class: Gate, fields: {Door: Gatehouse}}]}]",
         "Gate.Door: \"Gatehouse\" is not a path (write /Gatehouse for a root object, ./Gatehouse for a child)"},
        {"objects: [{name: A, behaviours: [{class: Gate, fields: {Door: ., Speed: fast}}]}]",
         "Gate.Speed: expected a number, found the text \"fast\""},
        {"objects: [{name: A, behaviours: [{class: Gate, fields: {Door: ., Count: \"3\"}}]}]",
         "Gate.Count: expected a whole number, found the text \"3\""},
        {"objects: [{name: A, behaviours: [{class: Gate, fields: {Door: ., Bars: /A}}]}]",
         "Gate.Bars: expected a list, found the text \"/A\""},
        {"objects: [{name: A, behaviours: [{class: Gate, fields: {Door: ./*}}]}]",
         "Gate.Door: \"*\" (every child) may only end a path in a list, found \"./*\""},
        {"objects: [{name: A, behaviours: [{class: Gate, fields: {Door: ../..}}]}]",
         "Gate.Door: the path \"../..\" goes above the root"},
        {"objects: [{name: A, components: {rigid_body: {mass: 0}}}]", "rigid_body mass must be above 0, found 0"},
        {"objects: [{name: A, components: {vehicle: {}}}]", "a vehicle needs a rigid_body on the same object"},
        {"objects: [{name: A, components: {renderer: {mesh: cube}}}]",
         "unknown mesh \"cube\" (none, box, cylinder, sphere or plane)"},
        {"objects: [{name: A, components: {renderer: {material: Mud}}}]",
         "renderer material: no material named \"Mud\" in this scene's materials"},
        {"objects: [{name: A, components: {slider: {min: 0, max: 1, value: 2}}}]",
         "slider value 2 is outside its range 0 to 1"},
        {"objects: [{name: A, components: {collider: {trigger: yes}}}]",
         "collider trigger: expected true or false, found the text \"yes\""},
        {"objects: [{name: A, components: {collider: {sise: [1, 1, 1]}}}]",
         "unknown collider setting \"sise\" (did you mean \"size\"?)"},
        {"objects: [{name: A, components: {audio_source: {volume: 2}}}]",
         "audio_source volume must be 0 to 1, found 2"},
        {"objects: [{name: A, components: {button: {on_click: {call: Gate.Swing, arg: 1}}}}]",
         "Gate.Swing takes no argument"},
        {"objects: [{name: A, components: {button: {on_click: {call: Gate.SetCount}}}}]",
         "Gate.SetCount needs an argument: a whole number"},
        {"objects: [{name: A, components: {button: {on_click: {call: Gate.Swing}}}}]",
         "no Gate behaviour in this scene to call Gate.Swing"},
        {"objects: [{name: A, behaviours: [{class: Gate, fields: {Door: .}}],"
         " components: {button: {on_click: {call: Gate.Watch, arg: self}}}}]",
         "Gate.Watch argument: /A has no slider"},
        {"objects: [{name: A, components: {button: {on_click: {call: Swing}}}}]",
         "button on_click call: expected Class.Operation, found \"Swing\""},
        {"materials: {Mud: [1, 0.5, 2]}", "material \"Mud\": colour channels are 0 to 1, found 2"},
        {"clips: {Click: ../../secret.wav}",
         "clip \"Click\": \"../../secret.wav\" must be a file name inside the audio directory"},
        {"clips: {Click: click.mp3}", "clip \"Click\": \"click.mp3\" is not a .wav file"},
        {"objects: [{name: A/B}]",
         "object name \"A/B\": a name is not empty, has no '/' and is not \"*\", \".\" or \"..\""},
        {"objects: [{tag: Player}]", "an object needs a name"},
        {"objects: [{name: A, name: B}]", "duplicate key \"name\" (first at 1:12)"},
        {"objects: [{name: A}]\n---\nobjects: []", "a scene file holds one YAML document; a second one begins here"},
        {"templates: {T: {object: {name: T}}}\nobjects: [{repeat: T}]",
         "a repeat needs a grid (x, y, z: count, start, step)"},
        {"templates: {T: {params: {size: ~}, object: {name: T}}}\nobjects: [{template: T}]",
         "template \"T\" needs the parameter \"size\""},
        {"templates: {T: {object: {name: T, tag: $ix$}}}\nobjects: [{template: T}]",
         "a $ starts a template parameter ($name or ${name}); write $$ for a dollar sign"},
        {"templates: {T: {object: {name: \"T$index\", behaviours: [{class: Gate, fields: {Door: ./Row$index}}]}}}\n"
         "objects: [{repeat: T, grid: {x: {count: 3}}}]",
         "Gate.Door: no object at \"./Row0\" (/T0 has no child named \"Row0\") (and 2 more at this place)"},
        {"templates: {T: {object: {name: T}}}\nobjects: [{repeat: T, grid: {x: {count: 1000}, z: {count: 1000}}}]",
         "the repeat makes 1000000 objects; a scene holds at most 200000"},
        {"templates: {T: {object: {name: T}}}\n"
         "objects: [{repeat: T, grid: {x: {count: 2000000000}, z: {count: 8}}}]",
         "grid x count 2000000000 is more than a scene holds (200000 objects)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        std::vector<Diagnostic> found;
        EXPECT_EQ(prepare(c.yaml, found), nullptr);
        // Exactly one entry, so a follow-on error or a stray warning fails the case, and the text
        // of what was found is printed.
        ASSERT_EQ(found.size(), 1u) << engine::diagnostics_text(found);
        EXPECT_TRUE(found[0].error);
        EXPECT_EQ(found[0].message, c.message);
    }
}

// ---- A good scene, loaded through the build list as the game loads it.

TEST_F(SceneFilesTest, LoadsTemplatesRepeatsForwardReferencesAndBindings) {
    std::vector<Diagnostic> found;
    auto files = open_project(found);
    ASSERT_NE(files, nullptr) << engine::diagnostics_text(found);
    // Opening the project accepts "Broken" although that scene has mistakes; they come to light
    // only when the scene is prepared or checked.
    EXPECT_EQ(files->build_list(), (std::vector<std::string>{"Farm", "Broken"}));
    // The test keeps ownership and hands over a bare pointer, so files must live as long as the
    // runtime may load scenes from it.
    rt->set_scene_source(files.get());
    std::string error;
    ASSERT_TRUE(rt->load_now("Farm", error)) << error;
    EXPECT_TRUE(files->last_diagnostics().empty()) << engine::diagnostics_text(files->last_diagnostics());

    // The grid: x varies fastest, copies named with their index, placed relative to the parent.
    SceneObject field = at("/Farm/Field");
    ASSERT_TRUE(field);
    std::vector<std::string> names;
    for (SceneObject c : field.children())
        names.push_back(c.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Patch_0", "Patch_1", "Patch_2", "Patch_3", "Patch_4", "Patch_5"}));
    SceneObject patch4 = at("/Farm/Field/Patch_4");
    // Index 4 in a grid 3 wide is column 1 of the second row, as 4 = 1 + 1 x 3, and the title
    // "patch 1-1" below shows the same two indexes.
    EXPECT_EQ(patch4.position(), (Vec3{12, 0, 3}));
    EXPECT_EQ(patch4.tag(), "Part2");
    EXPECT_TRUE(patch4.collider().is_trigger());
    EXPECT_EQ(patch4.renderer().shared_material().name(), "Soil");
    Gate* gate4 = behaviour<Gate>("/Farm/Field/Patch_4");
    ASSERT_NE(gate4, nullptr);
    EXPECT_EQ(gate4->Count, 4);
    EXPECT_EQ(gate4->Title, "patch 1-1");
    // Each copy's relative path is resolved from that copy, so the fifth patch gets its own Row
    // and not the first one. The next line shows that an inactive object can be referenced.
    EXPECT_EQ(gate4->Door, at("/Farm/Field/Patch_4/Row"));
    EXPECT_FALSE(gate4->Door.active_self());

    // References to objects defined further down the file.
    Counter* counter = behaviour<Counter>("/Farm");
    ASSERT_NE(counter, nullptr);
    ASSERT_EQ(counter->Gates.size(), 6u);
    // The list keeps the order of the patches, so entry 4 is the gate found by path above.
    EXPECT_EQ(counter->Gates[4].get(), gate4);
    EXPECT_EQ(counter->Bar, at("/UI/Progress").slider());
    EXPECT_EQ(counter->Chime.name(), "Click");
    EXPECT_EQ(rt->assets().clip_files[counter->Chime.id], "audio/click.wav") << "kept relative to the assets";

    SceneObject tractor = at("/Tractor");
    EXPECT_EQ(tractor.layer(), 8);
    EXPECT_NEAR(yaw_degrees(tractor.rotation()), 90, 1e-3);
    EXPECT_EQ(data(tractor).vehicle->params.top_speed_kmh, 30);
    EXPECT_EQ(at("/UI/Ok").image().sprite().name(), "Tick");

    // Bindings: the first Counter of the scene, then the Gate of the named object.
    EXPECT_TRUE(press(at("/UI/Ok")));
    EXPECT_EQ(counter->Total, 3);
    EXPECT_EQ(gate4->swings, 1);
    // Changing the value is enough to run Follow, with the slider itself as argument; the new
    // value 7 is already set when the call reads it.
    at("/UI/Progress").slider().set_value(7);
    EXPECT_EQ(counter->followed, at("/UI/Progress").slider());
    EXPECT_EQ(counter->last_value, 7);

    // Creation ran for the active objects only: six patches; the hidden gate waits.
    EXPECT_EQ(g_created, 6);
    EXPECT_FALSE(at("/UI/Hidden").active_self());
    // Activating the object runs the creation that was held back, within this call, so the count
    // goes from 6 to 7 at once.
    at("/UI/Hidden").activate();
    EXPECT_EQ(g_created, 7);
}

// Uses prepare and build directly, without load_now, to show that building only fills the world.
// Creation moments belong to the load, so the count stays 0 even for active gates.
TEST_F(SceneFilesTest, BuildCreatesObjectsInFileOrderAndRunsNoMoments) {
    std::vector<Diagnostic> found;
    auto files = open_project(found);
    ASSERT_NE(files, nullptr);
    std::string error;
    auto scene = files->prepare("Farm", error);
    ASSERT_NE(scene, nullptr) << error;
    scene->build(*rt);
    EXPECT_EQ(g_created, 0);
    std::vector<std::string> order;
    for (std::uint32_t i : world().order())
        order.push_back(world().slot(i).name);
    // A parent comes before its children, and a child's own children before its next sibling, so
    // every patch is followed at once by its Row. That makes 2 + 6 x 2 + 5 = 19 names.
    std::vector<std::string> expected{"Farm", "Field"};
    for (int k = 0; k < 6; ++k) {
        expected.push_back("Patch_" + std::to_string(k));
        expected.push_back("Row");
    }
    for (const char* n : {"Tractor", "UI", "Progress", "Ok", "Hidden"})
        expected.push_back(n);
    EXPECT_EQ(order, expected);
    // A plan can be built again (a reload), giving a second, separate copy.
    scene->build(*rt);
    // The second build adds to the first and does not replace it: 2 x 19 = 38 live objects.
    EXPECT_EQ(world().live_objects(), 2 * expected.size());
}

// The whole file is checked before the running scene is touched. That is why a failed load leaves
// the object count, the active scene's name and the old objects as they were.
TEST_F(SceneFilesTest, ABadSceneCreatesNothingAndTheOldSceneStays) {
    std::vector<Diagnostic> found;
    auto files = open_project(found);
    ASSERT_NE(files, nullptr);
    rt->set_scene_source(files.get());
    std::string error;
    ASSERT_TRUE(rt->load_now("Farm", error)) << error;
    std::size_t before = world().live_objects();

    EXPECT_FALSE(rt->load_now("Broken", error));
    std::string file = scenes_dir + "/project/scenes/Broken.yaml";
    // The error string joins both diagnostics with a line break, so the caller sees all mistakes
    // of the scene after one attempt.
    EXPECT_EQ(error, file + ":6:24: Gate.Door: no object at \"/Barn\" (no root object is named \"Barn\")\n" + file +
                         ":9:16: unknown behaviour class \"Gaet\" (did you mean \"Gate\"?)");
    EXPECT_EQ(world().live_objects(), before);
    EXPECT_EQ(rt->active_scene(), "Farm");
    EXPECT_TRUE(at("/Farm/Field/Patch_0"));
    EXPECT_FALSE(at("/Shed"));
    // check gives the same two mistakes as a list without loading the scene.
    EXPECT_EQ(files->check("Broken").size(), 2u);
}

TEST_F(SceneFilesTest, AReloadOfAnUnchangedFileReusesItsPlanAndAnEditedFileIsReadAgain) {
    namespace fs = std::filesystem;
    // Works on a copy in the temporary directory, because the test edits a scene that other tests
    // read.
    fs::path dir = fs::path(::testing::TempDir()) / "scene_files_reload";
    // A run that stopped at a failed ASSERT never reaches the removal at the end, and its leftover
    // files would make the copy fail.
    fs::remove_all(dir);
    fs::copy(scenes_dir + "/project", dir, fs::copy_options::recursive);
    std::vector<Diagnostic> found;
    auto files = SceneFiles::open(dir, classes, options, found);
    ASSERT_NE(files, nullptr) << engine::diagnostics_text(found);
    rt->set_scene_source(files.get());
    std::string error;
    ASSERT_TRUE(rt->load_now("Farm", error)) << error;
    // Raises Total to 3 first. Without this, finding 0 after the restart would not show that the
    // objects are new.
    ASSERT_TRUE(press(at("/UI/Ok")));
    EXPECT_EQ(behaviour<Counter>("/Farm")->Total, 3);

    // A restart: fresh objects from the kept plan.
    ASSERT_TRUE(rt->load_now("Farm", error)) << error;
    // The first load had to read the file; only the second could use the kept plan, hence 1.
    EXPECT_EQ(files->reused(), 1u);
    EXPECT_EQ(behaviour<Counter>("/Farm")->Total, 0);
    EXPECT_EQ(at("/Farm/Field").children().size(), 6u);

    std::string text = read_file((dir / "scenes/Farm.yaml").string());
    // Swaps 8 characters for 8, so the file keeps its size and a comparison of sizes alone would
    // miss the edit. The first "count: 3" is the width of the grid; if it were not found, replace
    // would throw.
    text.replace(text.find("count: 3"), 8, "count: 4");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // next load looks at the file.
    std::ofstream(dir / "scenes/Farm.yaml", std::ios::binary) << text;
    ASSERT_TRUE(rt->load_now("Farm", error)) << error;
    // Still 1, since the edited file was read again and not served from the kept plan. The grid is
    // now 4 wide with 2 rows, giving the 8 children below.
    EXPECT_EQ(files->reused(), 1u);
    EXPECT_EQ(at("/Farm/Field").children().size(), 8u);
    fs::remove_all(dir);
}

TEST_F(SceneFilesTest, OnlyScenesOfTheBuildListAreRead) {
    std::vector<Diagnostic> found;
    auto files = open_project(found);
    ASSERT_NE(files, nullptr);
    std::string error;
    // Seen from the scenes directory, this name would lead to build.yaml itself. It is refused
    // because it is not in the build list, and the error is placed at the start of that list.
    EXPECT_EQ(files->prepare("../build", error), nullptr);
    EXPECT_EQ(error, scenes_dir + "/project/build.yaml:1:1: scene \"../build\" is not in the build list");
}

TEST_F(SceneFilesTest, ABadBuildListIsRefused) {
    std::vector<Diagnostic> found;
    // Both faults of the list are reported in one go, the repeated name and the one that leaves
    // the directory, and no SceneFiles object is made.
    EXPECT_EQ(SceneFiles::open(scenes_dir + "/bad_build", classes, options, found), nullptr);
    std::string file = scenes_dir + "/bad_build/build.yaml";
    EXPECT_EQ(engine::diagnostics_text(found),
              file + ":1:16: scenes: \"Menu\" is listed twice\n" + file +
                  ":1:22: scene name \"../secrets\": use letters, digits, spaces, '_', '-' and '.' (not first)");
    // Emptied so that the count below covers only the second call, where the directory has no
    // build list to read.
    found.clear();
    EXPECT_EQ(SceneFiles::open(scenes_dir + "/nowhere", classes, options, found), nullptr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "cannot read the build list");
}

// ---- Needed references: a warning by default, an error in strict mode.

TEST_F(SceneFilesTest, AnUnassignedNeededReferenceWarnsOrFailsInStrictMode) {
    const std::string yaml = "objects:\n  - name: Shed\n    behaviours: [{class: Gate, fields: {Speed: 2}}]\n";
    const std::string message = "Gate.Door is not assigned; the game needs it";
    std::vector<Diagnostic> found;
    auto scene = prepare(yaml, found);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text(), "test.yaml:3:26: warning: " + message);
    // A warning does not hold back the plan: the scene builds, Door stays empty and the other
    // field has its value.
    scene->build(*rt);
    EXPECT_FALSE(behaviour<Gate>("/Shed")->Door);
    EXPECT_EQ(behaviour<Gate>("/Shed")->Speed, 2);

    options.strict = true;
    found.clear();
    EXPECT_EQ(prepare(yaml, found), nullptr);
    ASSERT_EQ(found.size(), 1u);
    // Same place and wording as before, but without "warning: ", because strict mode turns the
    // report into an error and the plan into null.
    EXPECT_EQ(found[0].text(), "test.yaml:3:26: " + message);
}

TEST_F(SceneFilesTest, NeededFieldsAndListMinimumsWhenLeftOut) {
    // Optional fields may stay empty; a list with a minimum is an error even when left out.
    std::vector<Diagnostic> found;
    // Two levels of severity at one place: the list below its minimum is an error, the needed
    // slider only a warning. Chime is optional and gives nothing.
    EXPECT_EQ(prepare("objects:\n  - name: Yard\n    behaviours: [Counter]\n", found), nullptr);
    EXPECT_EQ(engine::diagnostics_text(found),
              "test.yaml:3:18: Counter.Gates is not assigned; the game needs at least 2 entries\n"
              "test.yaml:3:18: warning: Counter.Bar is not assigned; the game needs it");
    found.clear();
    options.strict = true;
    // Gates has two entries, which meets the minimum, but the second is "~". The count alone is
    // therefore not enough, and the report numbers entries from 0, so that one is entry 1. Bar is
    // "." because Yard has a slider itself.
    const char* empty_entry = "objects:\n"
                              "  - name: Yard\n"
                              "    components: {slider: {}}\n"
                              "    behaviours: [{class: Counter, fields: {Bar: ., Gates: [/Gate, ~]}}]\n"
                              "  - {name: Gate, behaviours: [{class: Gate, fields: {Door: .}}]}\n";
    EXPECT_EQ(prepare(empty_entry, found), nullptr);
    EXPECT_EQ(engine::diagnostics_text(found), "test.yaml:4:26: Counter.Gates entry 1 is empty; the game needs it");
}

TEST_F(SceneFilesTest, DifferentMistakesAtOnePlaceAreAllReported) {
    options.strict = true;
    std::vector<Diagnostic> found;
    EXPECT_EQ(prepare("objects:\n  - name: Yard\n    behaviours: [Counter]\n", found), nullptr);
    // Both reports stand at 3:18. Reports at one place are folded only when they belong together,
    // so the second field's message must not vanish behind the first.
    EXPECT_EQ(engine::diagnostics_text(found),
              "test.yaml:3:18: Counter.Gates is not assigned; the game needs at least 2 entries\n"
              "test.yaml:3:18: Counter.Bar is not assigned; the game needs it");
    // In a template too: each copy's two mistakes, counted over the copies.
    found.clear();
    // Three copies with two mistakes each make 6 reports. They come out as two lines, one for each
    // message, each counting the 2 copies after the first.
    EXPECT_EQ(prepare("templates: {T: {object: {name: T, behaviours: [Counter]}}}\n"
                      "objects: [{repeat: T, grid: {x: {count: 3}}}]\n",
                      found),
              nullptr);
    EXPECT_EQ(
        engine::diagnostics_text(found),
        "test.yaml:1:48: Counter.Gates is not assigned; the game needs at least 2 entries (repeated 2 more times)\n"
        "test.yaml:1:48: Counter.Bar is not assigned; the game needs it (repeated 2 more times)");
}

TEST_F(SceneFilesTest, AWildcardListCountsTheChildrenItNames) {
    std::vector<Diagnostic> found;
    const char* yaml = "objects:\n"
                       "  - name: Yard\n"
                       "    behaviours: [{class: Fence, fields: {Posts: [./Posts/*]}}]\n"
                       "    children: [{name: Posts, children: [{name: A}, {name: B}]}]\n";
    EXPECT_EQ(prepare(yaml, found), nullptr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text(),
              "test.yaml:3:49: Fence.Posts needs at least 3 entries, found 2 (with the children that /* names)");
}

// ---- Values of every kind reach the behaviour and the components as written.

TEST_F(SceneFilesTest, FieldAndComponentValuesArriveAsWritten) {
    const char* yaml = R"(
materials: {Mud: "#804020"}
objects:
  - name: Gatehouse
    active: false
    position: [1, 2, 3]
    scale: [2, 2, 2]
    behaviours:
      - class: Gate
        enabled: false
        fields: {Door: /Gatehouse/Sign, Label: ./Sign, Speed: 2.5, Count: -4, Title: "Level 1", Next: /Barn,
                 Bars: [., ./Sign, /Barn]}
    children:
      - name: Sign
        position: [0, 1, 0]
        components:
          text: {text: Hello, font_size: 18}
          renderer: {mesh: cylinder, size: [1, 2, 1], material: Mud, enabled: false}
          widget: {anchor: [0, 1], rect: [10, -20, 200, 40], color: [0, 0, 0, 0.5]}
          animator:
            clips:
              - trigger: Open
                target: /Barn
                loop: true
                keys: [{time: 0, rotation: [0, 0, 0]}, {time: 1.5, rotation: [0, 90, 0]}]
  - name: Barn
    components:
      chase_camera: {target: /Gatehouse, distance: 6}
      collider: {shape: capsule, radius: 0.4, height: 1.8, center: [0, 0.9, 0], enabled: false}
      particles: {playing: true}
      audio_source: {volume: 0.25}
      camera: true
    behaviours: [{class: Gate, fields: {Door: .}}]
)";
    std::vector<Diagnostic> found;
    auto scene = prepare(yaml, found);
    ASSERT_NE(scene, nullptr) << engine::diagnostics_text(found);
    EXPECT_TRUE(found.empty()) << engine::diagnostics_text(found);
    scene->build(*rt);
    SceneObject gatehouse = at("/Gatehouse"), sign = at("/Gatehouse/Sign"), barn = at("/Barn");
    EXPECT_FALSE(gatehouse.active_self());
    // A world position: the parent's (1, 2, 3) plus the local (0, 1, 0) scaled by 2 gives (1, 4,
    // 3).
    EXPECT_EQ(sign.position(), (Vec3{1, 4, 3}));
    Gate* g = behaviour<Gate>("/Gatehouse");
    EXPECT_FALSE(g->enabled());
    EXPECT_EQ(g->Door, sign);
    EXPECT_EQ(g->Label, sign.text_label());
    EXPECT_EQ(g->Label.text(), "Hello");
    EXPECT_EQ(g->Speed, 2.5f);
    EXPECT_EQ(g->Count, -4);
    EXPECT_EQ(g->Title, "Level 1");
    EXPECT_EQ(g->Next.get(), behaviour<Gate>("/Barn"));
    // The entries keep their written order and mix the three forms of path: the object itself, a
    // child and a root defined further down.
    EXPECT_EQ(g->Bars, (std::vector<SceneObject>{gatehouse, sign, barn}));

    const engine::ObjectData& s = data(sign);
    EXPECT_EQ(s.text->font_size, 18);
    EXPECT_EQ(s.renderer->mesh, engine::MeshKind::Cylinder);
    EXPECT_FALSE(s.renderer->enabled);
    // The hex colour #804020 holds 128, 64 and 32 out of 255; with no alpha written, it becomes 1.
    EXPECT_EQ(rt->assets().material_colors[s.renderer->material.id],
              (Color{128 / 255.0f, 64 / 255.0f, 32 / 255.0f, 1}));
    // The rect reads as x, y, width, height, so -20 is y and 200 the width.
    EXPECT_EQ(s.widget->anchor_y, 1);
    EXPECT_EQ(s.widget->y, -20);
    EXPECT_EQ(s.widget->width, 200);
    ASSERT_EQ(s.animator->clips.size(), 1u);
    EXPECT_EQ(s.animator->clips[0].target, barn);
    EXPECT_TRUE(s.animator->clips[0].loop);
    EXPECT_EQ(s.animator->clips[0].keys[1].time, 1.5f);
    // Rotation is optional in a key, hence the dereference; it is kept as the written angles, not
    // turned into another form.
    EXPECT_EQ(*s.animator->clips[0].keys[1].rotation, (Vec3{0, 90, 0}));

    const engine::ObjectData& b = data(barn);
    EXPECT_EQ(b.chase_camera->target, gatehouse);
    EXPECT_EQ(b.chase_camera->distance, 6);
    EXPECT_EQ(b.collider->shape, engine::ShapeKind::Capsule);
    EXPECT_FALSE(b.collider->enabled);
    EXPECT_EQ(b.collider->center, (Vec3{0, 0.9f, 0}));
    EXPECT_TRUE(b.particles->playing);
    EXPECT_EQ(b.audio_source->volume, 0.25f);
    EXPECT_TRUE(b.camera);
}

TEST_F(SceneFilesTest, TemplateParametersKeepTheirKindAndNestedTemplatesSeeTheirOwn) {
    const char* yaml = R"(
templates:
  Post:
    params: {height: 1}
    object:
      name: "Post$index"
      scale: [1, $height, 1]
      behaviours: [{class: Gate, fields: {Door: ., Title: "${height}m, $$2"}}]
  Fence:
    params: {at: [0, 0, 0], posts: 2, tall: 3}
    object:
      name: Fence
      position: $at
      children:
        - repeat: Post
          grid: {x: {count: $posts, step: 0.5}}
          params: {height: $tall}
objects:
  - template: Fence
    params: {at: [5, 0, 1], posts: 3}
)";
    std::vector<Diagnostic> found;
    auto scene = prepare(yaml, found);
    ASSERT_NE(scene, nullptr) << engine::diagnostics_text(found);
    scene->build(*rt);
    // $at stands for a whole list and $posts for a number, so a parameter keeps its kind and is
    // not pasted in as text.
    EXPECT_EQ(at("/Fence").position(), (Vec3{5, 0, 1}));
    ASSERT_TRUE(at("/Fence/Post2"));
    // The third post lies 2 steps of 0.5 from the fence at x = 5, so x is 5 + 1 = 6.
    EXPECT_EQ(at("/Fence/Post2").position(), (Vec3{6, 0, 1}));
    // The value passes through two templates: tall keeps its default 3, is handed to Post as
    // height and replaces Post's own default of 1.
    EXPECT_EQ(at("/Fence/Post2").scale(), (Vec3{1, 3, 1}));
    EXPECT_EQ(at("/Fence").children().size(), 3u);
    // In "${height}m" the braces end the name before the letter m, and "$$" gives one dollar sign,
    // so the result is "3m, $2".
    EXPECT_EQ(behaviour<Gate>("/Fence/Post2")->Title, "3m, $2");
}

} // namespace
} // namespace hb::test
