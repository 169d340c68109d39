/*
 * Simulates the particles and rain that the renderer draws. Each update goes through the world's
 * objects, picks a style by name or tag, and lets playing emitters add particles to one shared,
 * capped list; then the whole list ages, moves and loses its dead. What an emitter must remember
 * between frames, its fraction of a particle and whether it was playing, is kept by object slot
 * and generation. Rain bypasses the emitters: it is a fixed set of drops reused in a box that
 * follows the eye.
 */
#include "desktop/draw/particle_field.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace hb::desktop {

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
bool has_any(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}
// Emission per second of game time while playing.
float rate_of(ParticleStyle s) {
    // Rain has no rate because its drops come from update_rain.
    switch (s) {
    case ParticleStyle::Grain:
        return 90;
    case ParticleStyle::Spray:
        return 160;
    case ParticleStyle::Threshing:
        return 60;
    case ParticleStyle::Pickup:
        return 12;
    case ParticleStyle::Puff:
        return 20;
    case ParticleStyle::Rain:
        return 0;
    }
    return 0;
}
constexpr float rain_half_width = 22, rain_height = 18;
} // namespace

ParticleStyle particle_style(std::string_view name, std::string_view tag) {
    // Rain is tested first and with exact case, unlike the words below: "rain cloud" is not rain
    // by its name.
    if (name.substr(0, 4) == "Rain" || tag == "Rain") return ParticleStyle::Rain;
    std::string n = lower(name);
    // The order decides when a name holds several words: "WheatDust" pours grain and does not
    // drift as chaff.
    if (has_any(n, {"grain", "wheat", "seed"})) return ParticleStyle::Grain;
    if (has_any(n, {"spray", "water", "sprinkl"})) return ParticleStyle::Spray;
    if (has_any(n, {"thresh", "straw", "chaff", "dust"})) return ParticleStyle::Threshing;
    if (has_any(n, {"pickup", "collect", "sparkle", "effect"})) return ParticleStyle::Pickup;
    return ParticleStyle::Puff;
}

void ParticleField::clear() {
    emitters_.clear();
    // The random generator is not reseeded, so a cleared field goes on with new numbers and does
    // not repeat its first run.
    particles_.clear();
    rain_.clear();
    raining_ = false;
}

ParticleField::Emitter& ParticleField::emitter_for(engine::World& world, std::uint32_t index) {
    SceneObject h = world.handle(index);
    for (Emitter& e : emitters_)
        if (e.index == index) {
            // Starting afresh drops the old object's carry and was_playing, so a new pickup in the
            // same slot still gets its burst.
            if (e.generation != h.generation()) e = Emitter{}; // the slot holds a new object
            e.index = index;
            e.generation = h.generation();
            e.seen = true;
            return e;
        }
    Emitter e;
    e.index = index;
    e.generation = h.generation();
    e.seen = true;
    emitters_.push_back(e);
    // The reference points into the vector and lasts until another emitter is added; update
    // finishes with it before asking for the next.
    return emitters_.back();
}

void ParticleField::update(engine::World& world, float seconds, Vec3 eye) {
    float dt = std::max(0.0f, seconds);
    bool rain_now = false;
    // Emitters met in the walk below are marked again; those left unmarked belong to objects that
    // are gone or have lost their emitter, and are erased after it.
    for (Emitter& e : emitters_)
        e.seen = false;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed || !o.particles) continue;
        bool active = world.active_in_hierarchy(i);
        ParticleStyle style = particle_style(o.name, o.tag);
        if (style == ParticleStyle::Rain) {
            // One active rain object is enough. The continue comes after the flag is set, so rain
            // gets no Emitter entry and emits nothing here.
            rain_now = rain_now || (active && (o.particles->playing || o.particles->play_on_awake));
            continue;
        }
        Emitter& e = emitter_for(world, i);
        e.style = style;
        bool playing = active && o.particles->playing;
        if (playing && dt > 0) {
            Vec3 at = world.world_position(i);
            Vec3 forward = rotate(world.world_rotation(i), {0, 0, 1});
            // The burst comes on the frame where playing begins, in addition to the steady rate.
            if (!e.was_playing && style == ParticleStyle::Pickup) emit(e, at, forward, 40);
            // Whole particles are emitted and the fraction waits: grain at 90 a second and 60
            // frames a second owes 1.5, so it emits 1, then 2, and keeps its rate at any frame
            // length.
            e.carry += rate_of(style) * dt;
            int n = static_cast<int>(e.carry);
            e.carry -= static_cast<float>(n);
            emit(e, at, forward, n);
        }
        // An emitter that starts while time stands still is not yet recorded as playing, so its
        // burst is still due when time runs again. A stop is recorded even then.
        if (dt > 0 || !playing) e.was_playing = playing;
    }
    std::erase_if(emitters_, [](const Emitter& e) { return !e.seen; });

    for (Particle& p : particles_) {
        p.age += dt;
        // Speed changes before position, so the move uses this frame's new speed. Particles
        // emitted above take this step too.
        p.velocity.y -= p.gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.size += p.growth * dt;
    }
    // Dead particles go before anyone reads the list. This also bounds shrinking: a pickup sparkle
    // starts at 0.10 or more and loses 0.1 a second for at most one second, so its size does not
    // fall below zero.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    raining_ = rain_now;
    if (raining_)
        update_rain(dt, eye);
    else
        rain_.clear();
}

void ParticleField::emit(const Emitter& e, Vec3 at, Vec3 forward, int count) {
    // At the cap the rest of the count is dropped and not owed later, since update has already
    // taken it off the carry.
    for (int k = 0; k < count && particles_.size() < max_particles; ++k) {
        Particle p;
        p.position = at;
        // One random offset per particle, each axis from -1 to 1; the styles scale it to set how
        // wide they spread.
        Vec3 jitter{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        switch (e.style) {
        case ParticleStyle::Grain:
            p.velocity = forward * uniform(1.5f, 3.0f) + jitter * 0.5f;
            p.gravity = 9.8f;
            p.life = uniform(0.8f, 1.4f);
            p.size = uniform(0.05f, 0.09f);
            p.color = {0.93f, 0.78f, 0.30f, 1};
            break;
        case ParticleStyle::Spray:
            p.velocity = forward * uniform(4, 7) + jitter * 1.2f;
            p.gravity = 6;
            p.life = uniform(0.5f, 0.9f);
            p.size = uniform(0.06f, 0.12f);
            p.growth = 0.3f;
            p.color = {0.78f, 0.90f, 1.0f, 0.55f};
            break;
        case ParticleStyle::Threshing:
            p.velocity = Vec3{0, uniform(0.6f, 1.6f), 0} + forward * 0.8f + jitter * 0.9f;
            p.gravity = 0.6f;
            p.life = uniform(1.2f, 2.2f);
            p.size = uniform(0.08f, 0.18f);
            p.growth = 0.25f;
            p.color = {0.80f, 0.68f, 0.42f, 0.75f};
            break;
        case ParticleStyle::Pickup:
            p.velocity = Vec3{jitter.x * 2.5f, uniform(1.5f, 4.0f), jitter.z * 2.5f};
            p.gravity = 3;
            p.life = uniform(0.5f, 1.0f);
            p.size = uniform(0.10f, 0.18f);
            p.growth = -0.1f;
            // Each third one is white, starting with the first: a burst of 40 has 14 white and 26
            // gold.
            p.color = k % 3 ? Color{1.0f, 0.86f, 0.25f, 1} : Color{1, 1, 1, 1};
            break;
        case ParticleStyle::Puff:
        // Rain is listed to complete the switch; update does not send it here. Gravity stays at
        // its default of 0, so puffs keep rising at the speed they start with.
        case ParticleStyle::Rain:
            p.velocity = Vec3{0, uniform(0.5f, 1.2f), 0} + jitter * 0.4f;
            p.life = uniform(1.0f, 1.8f);
            p.size = uniform(0.15f, 0.3f);
            p.growth = 0.4f;
            p.color = {0.95f, 0.95f, 0.95f, 0.6f};
            break;
        }
        particles_.push_back(p);
    }
}

void ParticleField::update_rain(float dt, Vec3 eye) {
    Vec3 v = rain_velocity();
    auto respawn = [&](RainDrop& d, bool anywhere) {
        d.position = {eye.x + uniform(-rain_half_width, rain_half_width),
                      eye.y + (anywhere ? uniform(-4, rain_height) : rain_height + uniform(0, 2)),
                      eye.z + uniform(-rain_half_width, rain_half_width)};
    };
    // True on the first frame of a shower. The drops are spread over the whole height at once, so
    // rain does not have to fall into view first.
    if (rain_.size() != static_cast<std::size_t>(rain_drops)) {
        rain_.resize(rain_drops);
        for (RainDrop& d : rain_)
            respawn(d, true);
    }
    for (RainDrop& d : rain_) {
        // At 16 m a second a drop crosses the 22 m from top to bottom in about 1.4 s.
        d.position = d.position + v * dt;
        // Drops the eye has left behind come back anywhere in the box, fallen ones at its top.
        if (std::fabs(d.position.x - eye.x) > rain_half_width || std::fabs(d.position.z - eye.z) > rain_half_width)
            respawn(d, true);
        else if (d.position.y < eye.y - 4)
            respawn(d, false);
    }
}

} // namespace hb::desktop
