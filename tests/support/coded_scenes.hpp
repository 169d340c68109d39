#pragma once
// A scene source whose scenes are built by test code, so that tests can load scenes by name
// and by build position (scene changes, objects kept across loads) without scene files.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/runtime.hpp"

namespace hb::test {

class CodedScenes : public engine::SceneSource {
public:
    // Appends a scene to the build list; `build` creates its objects when it loads.
    void add(std::string name, std::function<void()> build = {}) {
        scenes_.push_back({std::move(name), std::move(build)});
    }

    std::vector<std::string> build_list() const override {
        std::vector<std::string> names;
        for (const auto& s : scenes_)
            names.push_back(s.first);
        return names;
    }

    std::unique_ptr<engine::PreparedScene> prepare(std::string_view name, std::string& error) override {
        for (const auto& s : scenes_)
            if (s.first == name) return std::make_unique<Prepared>(s.second);
        error = "unknown scene \"" + std::string(name) + "\"";
        return nullptr;
    }

private:
    struct Prepared : engine::PreparedScene {
        explicit Prepared(std::function<void()> b) : build_(std::move(b)) {}
        void build(engine::Runtime&) override {
            if (build_) build_();
        }
        std::function<void()> build_;
    };
    std::vector<std::pair<std::string, std::function<void()>>> scenes_;
};

} // namespace hb::test
