#pragma once
// Every outside service of a headless run as its in-memory or recording double, wired
// together: for runs that build their own runtime rather than a whole game session.
#include "engine/services/android_emulation.hpp"
#include "engine/store/memory_preference_store.hpp"
#include "engine/services/recording_ad_sdk.hpp"
#include "engine/services/recording_services.hpp"
#include "engine/core/runtime.hpp"

namespace hb::engine {

struct HeadlessDoubles {
    // The doubles stay where they are: keep this object alive as long as the runtime.
    Services services() { return {&prefs, &ads, &analytics, &audio, &app, &android}; }

    MemoryPreferenceStore prefs;
    RecordingAdSdk ads;
    RecordingAnalytics analytics;
    SilentAudioDevice audio;
    RecordingApplication app;
    AndroidEmulation android;
};

} // namespace hb::engine
