/*
 * Compares the watched objects and sliders with their state at the previous late update and plays
 * the clip on a change. Shown and Hidden changes ring without spacing, Running and Rising share
 * the sinceLast timer, and button clicks play straight from their listener. Every path passes
 * allowed() before play().
 */
#include "frontend/sound_cue.hpp"

#include <algorithm>

namespace {
// A cue never repeats faster than this, whatever the scene says: a clip restarted every
// frame is a buzz, not a sound.
constexpr float kShortestSpacing = 0.05f;
} // namespace

void SoundCue::describe(hb::Describe<SoundCue>& d) {
    d.field("Clip", &SoundCue::Clip);
    d.list("Shown", &SoundCue::Shown, 0, hb::Need::Optional);
    d.list("Hidden", &SoundCue::Hidden, 0, hb::Need::Optional);
    d.list("Running", &SoundCue::Running, 0, hb::Need::Optional);
    d.list("Rising", &SoundCue::Rising, 0, hb::Need::Optional);
    d.list("Buttons", &SoundCue::Buttons, 0, hb::Need::Optional);
    d.list("Only", &SoundCue::Only, 0, hb::Need::Optional);
    d.field("Every", &SoundCue::Every);
    d.hidden("watching", &SoundCue::watching);
    d.hidden("sinceLast", &SoundCue::sinceLast);
}

void SoundCue::on_first_frame() {
    for (hb::SceneObject root : Buttons)
        listen_to_buttons(root);
}

// Walks the whole tree below root, so a button nested deep in a panel gets a listener too; the
// walk runs once, so buttons added later get none.
void SoundCue::listen_to_buttons(hb::SceneObject root) {
    if (!root) return;
    if (hb::Button b = root.button())
        b.add_click_listener(*this, [this] {
            if (allowed()) play();
        });
    for (hb::SceneObject child : root.children())
        listen_to_buttons(child);
}

void SoundCue::play() {
    object().audio_source().play_one_shot(Clip);
}

bool SoundCue::allowed() const {
    if (Only.empty()) return true;
    for (hb::SceneObject o : Only)
        if (o.active_in_hierarchy()) return true;
    return false;
}

bool SoundCue::running(hb::SceneObject o) {
    if (!o.active_in_hierarchy()) return false;
    hb::ParticleEmitter p = o.particles();
    return !p || p.playing();
}

void SoundCue::on_late_update() {
    sinceLast += hb::delta_time();
    bool first = !watching;
    watching = true;
    bool ring = false;

    // The remembered states are updated even on the first pass and while the cue is not allowed,
    // so a panel opened then does not ring later.
    wasShown.resize(Shown.size(), 0);
    for (std::size_t k = 0; k < Shown.size(); ++k) {
        bool now = Shown[k].active_in_hierarchy();
        if (now && !wasShown[k] && !first) ring = true;
        wasShown[k] = now;
    }
    wasHidden.resize(Hidden.size(), 0);
    for (std::size_t k = 0; k < Hidden.size(); ++k) {
        // A destroyed object left the scene; it was not put away.
        bool now = Hidden[k].active_in_hierarchy();
        if (Hidden[k] && !now && wasHidden[k] && !first) ring = true;
        wasHidden[k] = now;
    }
    if (ring && allowed()) play();

    bool spaced = sinceLast >= std::max(Every, kShortestSpacing);
    bool runs = false;
    for (hb::SceneObject o : Running)
        runs = runs || running(o);
    bool started = runs && !wasRunning;
    wasRunning = runs;

    bool rose = false;
    lastValue.resize(Rising.size(), 0);
    for (std::size_t k = 0; k < Rising.size(); ++k) {
        float v = Rising[k].value();
        if (v > lastValue[k] && !first) rose = true;
        lastValue[k] = v;
    }
    // With Every at 0.25, a spray that starts rings at once and again on the first frame where
    // sinceLast reaches 0.25. A rise 0.1 s after a play stays silent, and since lastValue has
    // moved on, it takes another rise to ring.
    if (((runs && (started || spaced)) || (rose && spaced)) && allowed()) {
        play();
        sinceLast = 0;
    }
}
