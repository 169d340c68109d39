/*
 * Plays keyed clips on scene objects. wake puts an object's index in awake_, and advance walks
 * that list: it starts clips whose triggers are pending, poses their targets through apply and
 * rebuilds the list with the animators that still need a visit. An object missing from the list is
 * not animated until wake is called for it.
 */
#include "engine/core/animation_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"

namespace hb::engine {

namespace {
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// Applies the clip at time t: every channel between the keys around t.
void apply(World& world, std::uint32_t target, const AnimClip& clip, float t) {
    ObjectData& o = world.slot(target);
    // Runs for position, rotation and scale in turn, as a key may set just some of them; a channel
    // without keys leaves the object's value alone. Keys must stand in ascending time, since the
    // last match before t and the first after it are taken in list order.
    auto channel = [&](auto pick, auto set) {
        const ClipKey* before = nullptr;
        const ClipKey* after = nullptr;
        for (const ClipKey& k : clip.keys) {
            if (!pick(k)) continue;
            if (k.time <= t) before = &k;
            if (k.time >= t && !after) after = &k;
        }
        if (!before && !after) return;
        // Outside the keys the nearest one serves as both ends, so the value holds. Between keys
        // at 1 and 3, t = 1.5 gives f = 0.25.
        if (!before) before = after;
        if (!after) after = before;
        float span = after->time - before->time;
        float f = span > 0 ? (t - before->time) / span : 1.0f;
        set(*pick(*before), *pick(*after), std::clamp(f, 0.0f, 1.0f));
    };
    channel([](const ClipKey& k) { return k.position ? &*k.position : nullptr; },
            [&](Vec3 a, Vec3 b, float f) { o.local_position = lerp(a, b, f); });
    channel(
        [](const ClipKey& k) { return k.rotation ? &*k.rotation : nullptr; },
        [&](Vec3 a, Vec3 b, float f) { o.local_rotation = slerp(from_euler_degrees(a), from_euler_degrees(b), f); });
    channel([](const ClipKey& k) { return k.scale ? &*k.scale : nullptr; },
            [&](Vec3 a, Vec3 b, float f) { o.local_scale = lerp(a, b, f); });
    world.changed(target);
}

float length_of(const AnimClip& c) {
    float end = 0;
    for (const ClipKey& k : c.keys)
        end = std::max(end, k.time);
    return end;
}
} // namespace

void AnimationSystem::wake(std::uint32_t object) {
    if (std::find(awake_.begin(), awake_.end(), object) == awake_.end()) awake_.push_back(object);
}

void AnimationSystem::advance(float seconds) {
    std::vector<std::uint32_t> still;
    for (std::uint32_t i : awake_) {
        SceneObject h = world_.handle(i);
        ObjectData* o = world_.get(h);
        if (!o || !o->animator) continue;
        AnimatorData& a = *o->animator;
        if (!a.enabled || !world_.active_in_hierarchy(i)) {
            // A disabled or inactive animator keeps its place in the list and its clip time, so it
            // resumes where it stopped.
            still.push_back(i);
            continue;
        }
        // A set trigger that a clip listens for starts the clip and is used up.
        for (std::size_t c = 0; c < a.clips.size(); ++c) {
            auto it = std::find(a.pending.begin(), a.pending.end(), a.clips[c].trigger);
            if (it == a.pending.end()) continue;
            // One pending entry is used up per clip. When several clips are triggered at once, the
            // last in the list plays.
            a.pending.erase(it);
            a.playing_clip = static_cast<int>(c);
            a.clip_time = 0;
        }
        if (a.playing_clip >= 0) {
            const AnimClip& clip = a.clips[static_cast<std::size_t>(a.playing_clip)];
            a.clip_time += seconds;
            float end = length_of(clip);
            // A looping clip of length 2 at clip_time 5 is posed at 1. The end > 0 test keeps fmod
            // from dividing by zero.
            float t = clip.loop && end > 0 ? std::fmod(a.clip_time, end) : std::min(a.clip_time, end);
            // A clip that names a target moves only that one: when it is gone, nothing moves.
            bool own = clip.target.index() == 0;
            if (own || world_.get(clip.target)) apply(world_, own ? i : clip.target.index(), clip, t);
            // The pose at end was applied just above, so the target stays there.
            if (!clip.loop && a.clip_time >= end) a.playing_clip = -1;
        }
        bool listening = false;
        for (const AnimClip& c : a.clips)
            listening |= std::find(a.pending.begin(), a.pending.end(), c.trigger) != a.pending.end();
        if (a.playing_clip >= 0 || listening) still.push_back(i);
    }
    awake_ = std::move(still);
}

} // namespace hb::engine
