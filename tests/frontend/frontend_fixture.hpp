#pragma once
// Front-end tests: the real runtime with scenes built in code, so that scene loads asked
// for by the game really happen (and are counted), and buttons bound by name as a scene
// file binds them.
#include <functional>
#include <map>

#include "support/runtime_fixture.hpp"

namespace hb::test {

// Scenes made by the test's own builders, in the order they were added (the build list).
class CodeScenes : public engine::SceneSource {
public:
    void add(std::string name, std::function<void()> build) {
        names_.push_back(name);
        builders_[std::move(name)] = std::move(build);
    }
    std::vector<std::string> build_list() const override { return names_; }
    std::unique_ptr<engine::PreparedScene> prepare(std::string_view name, std::string& error) override {
        auto it = builders_.find(std::string(name));
        if (it == builders_.end()) {
            error = "no builder";
            return nullptr;
        }
        loads.emplace_back(name);
        return std::make_unique<Prepared>(it->second);
    }
    // Every scene built, in order.
    std::vector<std::string> loads;

private:
    struct Prepared : engine::PreparedScene {
        explicit Prepared(std::function<void()> b) : build_fn(std::move(b)) {}
        void build(engine::Runtime&) override { build_fn(); }
        std::function<void()> build_fn;
    };
    std::vector<std::string> names_;
    std::map<std::string, std::function<void()>> builders_;
};

class FrontendFixture : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        rt->set_scene_source(&scenes);
    }
    // A new process that keeps the store and the scenes.
    void restart_process() {
        make_runtime();
        rt->set_scene_source(&scenes);
    }
    void load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(rt->load_now(name, error)) << error;
    }

    // A button whose click runs `target`'s named operation, as a scene binding does.
    SceneObject bound_button(std::string name, const Behaviour* target, const std::string& operation,
                             Value argument = {}, SceneObject parent = {}) {
        SceneObject b = object(std::move(name), parent);
        button(b);
        const OperationInfo* op = target->class_info().find_operation(operation);
        EXPECT_NE(op, nullptr) << "no operation " << operation;
        data(b).button->on_click.push_back({target->id(), op, std::move(argument)});
        return b;
    }

    // Live behaviours of class T in the world, kept ones included.
    template <class T> std::vector<T*> live() {
        std::vector<T*> out;
        for (BehaviourId id : world().behaviours_in_order())
            if (auto* b = dynamic_cast<T*>(world().resolve(id))) out.push_back(b);
        return out;
    }

    CodeScenes scenes;
};

} // namespace hb::test
