#pragma once
// Recording doubles of the small outside services: analytics, audio, the application.
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"

namespace hb::engine {

class RecordingAnalytics : public Analytics {
public:
    void custom_event(std::string_view name) override { events.emplace_back(name); }
    std::vector<std::string> events;
};

// The silent audio device of headless runs: records each clip played, by name.
class SilentAudioDevice : public AudioDevice {
public:
    void play(AudioClip clip, SceneObject) override { plays.push_back(clip.name()); }
    std::vector<std::string> plays;
};

class RecordingApplication : public Application {
public:
    void quit() override { quit_requested = true; }
    bool open(std::string_view address) override {
        opened.emplace_back(address);
        return true;
    }
    bool quit_requested = false;
    std::vector<std::string> opened;
};

} // namespace hb::engine
