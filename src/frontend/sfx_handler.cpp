/*
 * Indexes the clips by name on creation, then looks up each play request in that map.
 * PlayByName_Delay waits in a coroutine and ends in PlayByName, so both share the silent exit for
 * an unregistered name.
 */
#include "frontend/sfx_handler.hpp"

#include "state/keys.hpp"

hb::Ref<SFXHandler> SFXHandler::ins;

void SFXHandler::describe(hb::Describe<SFXHandler>& d) {
    d.list("allClips", &SFXHandler::allClips, 0, hb::Need::Optional);
    d.hidden("isMusicPlaying", &SFXHandler::isMusicPlaying);
    d.global("ins", &SFXHandler::ins, hb::Ref<SFXHandler>{});
    d.op_string("PlayByName", &SFXHandler::PlayByName);
    d.op_string("PlayByName_Delay", &SFXHandler::PlayByName_Delay);
}

void SFXHandler::on_create() {
    ins = this;
    for (hb::AudioClip clip : allClips) {
        if (!clip) continue;
        // A second clip of a name stops the registration there: it and the clips after it
        // are not registered, and the log says which name did it.
        if (!Clips.try_emplace(clip.name(), clip).second) {
            hb::log("SFXHandler: a second clip named \"" + clip.name() +
                    "\" in allClips; it and the clips after it are not registered");
            break;
        }
    }
}

void SFXHandler::on_first_frame() {
    // A stored 1 means muted; any other value gives full volume.
    if (hb::prefs().get_int(key::sound) == 1) {
        hb::audio_listener().volume = 0;
        isMusicPlaying = false;
    } else {
        hb::audio_listener().volume = 1;
        isMusicPlaying = true;
    }
}

void SFXHandler::PlayByName(std::string clipName) {
    auto it = Clips.find(clipName);
    if (it == Clips.end()) return;
    object().audio_source().play_one_shot(it->second);
}

void SFXHandler::PlayByName_Delay(std::string clipName) {
    // Stopping the waiting routine first keeps one delayed play pending: requests at 0 s and 1 s
    // give a single sound, at 2.8 s.
    if (delayCor) stop_routine(delayCor);
    delayCor = start_routine(PlayDelay_cor(std::move(clipName)));
}

// The name is taken by value so the coroutine owns it through the wait.
hb::Routine SFXHandler::PlayDelay_cor(std::string clipName) {
    co_await hb::wait_seconds(1.8f);
    PlayByName(clipName);
}
