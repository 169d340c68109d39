#pragma once
// A console on the test runtime, with scenes built in code and a few small behaviour
// classes whose fields and operations cover every kind the console reads and writes.
#include <functional>
#include <map>
#include <sstream>

#include "console/console.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {

class Counter : public Behaviour {
public:
    static void describe(Describe<Counter>& d) {
        d.field("hits", &Counter::hits);
        d.op("Hit", &Counter::Hit);
    }
    void Hit() { ++hits; }
    int hits = 0;
};

// A gate: a trigger volume that counts who is inside, with fields of every kind.
class Gate : public Behaviour {
public:
    static void describe(Describe<Gate>& d) {
        d.field("Door", &Gate::Door, Need::Optional);
        d.list("Lamps", &Gate::Lamps, 0, Need::Optional);
        d.field("Partner", &Gate::Partner, Need::Optional);
        d.field("Progress", &Gate::Progress, Need::Optional);
        d.field("Speed", &Gate::Speed);
        d.field("Label", &Gate::Label);
        d.field("Spot", &Gate::Spot);
        d.hidden("visits", &Gate::visits);
        d.hidden("lastTag", &Gate::lastTag);
        d.hidden("lastLayer", &Gate::lastLayer);
        d.global("opened", &Gate::opened, false);
        d.global("ins", &Gate::ins, Ref<Gate>());
        d.op("Open", &Gate::Open);
        d.op_int("Add", &Gate::Add);
        d.op_float("Scale", &Gate::Scale);
        d.op_string("Say", &Gate::Say);
        d.op_slider("Follow", &Gate::Follow);
    }
    void on_create() override { ins = this; }
    void on_trigger_enter(const TriggerInfo& info) override {
        ++visits;
        lastTag = info.tag;
        lastLayer = info.layer;
        last_other = info.other;
    }
    void on_trigger_exit(const TriggerInfo& info) override {
        --visits;
        last_other = info.other;
    }
    void Open() { opened = true; }
    void Add(int n) { visits += n; }
    void Scale(float f) { Speed *= f; }
    void Say(std::string text) { Label = std::move(text); }
    void Follow(Slider s) { Speed = s.value(); }

    SceneObject Door;
    std::vector<SceneObject> Lamps;
    Ref<Counter> Partner;
    Slider Progress;
    float Speed = 0;
    std::string Label;
    Vec3 Spot;
    int visits = 0;
    std::string lastTag;
    int lastLayer = 0;
    SceneObject last_other;
    static bool opened;
    static Ref<Gate> ins;
};
inline bool Gate::opened = false;
inline Ref<Gate> Gate::ins;

// Stops game time after a number of frames, as a pause button would.
class Pauser : public Behaviour {
public:
    static void describe(Describe<Pauser>& d) { d.field("after", &Pauser::after); }
    void on_update() override {
        if (++frames == after) set_time_scale(0);
    }
    int after = 0;
    int frames = 0;
};

// Scenes made by functions: the tests' own scene source.
class CodeScenes : public engine::SceneSource {
public:
    using Builder = std::function<void(engine::Runtime&)>;
    void add(std::string name, Builder b) {
        order_.push_back(name);
        builders_[std::move(name)] = std::move(b);
    }
    std::vector<std::string> build_list() const override { return order_; }
    std::unique_ptr<engine::PreparedScene> prepare(std::string_view name, std::string& error) override {
        auto it = builders_.find(std::string(name));
        if (it == builders_.end() || !it->second) {
            error = "scene \"" + std::string(name) + "\" is broken";
            return nullptr;
        }
        ++prepared[std::string(name)];
        struct Prepared : engine::PreparedScene {
            Builder b;
            void build(engine::Runtime& rt) override { b(rt); }
        };
        auto p = std::make_unique<Prepared>();
        p->b = it->second;
        return p;
    }
    std::map<std::string, int> prepared;

private:
    std::vector<std::string> order_;
    std::map<std::string, Builder> builders_;
};

class ConsoleFixture : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override {
        t.add<Gate>("Gate");
        t.add<Counter>("Counter");
        t.add<Pauser>("Pauser");
    }
    // The test's own scene, built in code before each console starts.
    virtual void build_scene() {}

    void SetUp() override {
        RuntimeFixture::SetUp();
        begin();
    }
    // A new runtime, console and scene, as a new run of the program (the store is kept).
    void fresh() {
        console.reset();
        make_runtime();
        out.str("");
        err.str("");
        line_number = 0;
        scenes.prepared.clear();
        begin();
    }
    void begin() {
        rt->set_scene_source(&scenes);
        console = std::make_unique<engine::Console>(*rt, records(), out, err, "test.hb");
        build_scene();
    }
    void TearDown() override {
        console.reset();
        RuntimeFixture::TearDown();
    }
    engine::ConsoleRecords records() {
        return {&analytics.events, &ads.calls, &audio.plays, &android.intents, &app.opened};
    }

    // Runs one line; the line numbers count up.
    engine::ConsoleOutcome run(std::string_view text) { return console->run_line(text, ++line_number); }
    // What `get <path>` prints after "<path> = ".
    std::string get(const std::string& path) {
        out.str("");
        err.str("");
        if (run("get " + path) != engine::ConsoleOutcome::Done) return "error: " + err.str();
        std::string s = out.str();
        std::string head = path + " = ";
        if (s.rfind(head, 0) == 0) s = s.substr(head.size());
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // A script error's message, without the "test.hb:<n>: " in front.
    std::string error_of(std::string_view text) {
        err.str("");
        if (run(text) != engine::ConsoleOutcome::ScriptError) return "(no script error)";
        std::string s = err.str();
        std::string head = "test.hb:" + std::to_string(line_number) + ": ";
        EXPECT_EQ(s.rfind(head, 0), 0u) << s;
        s = s.substr(head.size());
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }

    CodeScenes scenes;
    std::ostringstream out, err;
    std::unique_ptr<engine::Console> console;
    int line_number = 0;
};

} // namespace hb::test
