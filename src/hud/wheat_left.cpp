/*
 * Swaps the material on a block's stalks according to how many the goal still needs. The first
 * frame collects the stalks and their crop material; each update prunes that list, picks the
 * wanted material and repaints only when it differs from shown_.
 */
#include "hud/wheat_left.hpp"

#include <cmath>

#include "fieldwork/wheat_threshold.hpp"
#include "state/keys.hpp"

void WheatLeft::describe(hb::Describe<WheatLeft>& d) {
    d.field("Counter", &WheatLeft::Counter);
    d.field("level", &WheatLeft::level);
    d.field("goal", &WheatLeft::goal);
    d.field("Left", &WheatLeft::Left);
    d.field("Last", &WheatLeft::Last);
    d.field("last", &WheatLeft::last, hb::Need::Optional);
}

int WheatLeft::still_needed(float counter, int goal) {
    double done = std::round(static_cast<double>(counter) / wheat::kStalkStep);
    if (done < 0) done = 0;
    // A count past the goal gives 0, not a negative number.
    return done >= goal ? 0 : goal - static_cast<int>(done);
}

void WheatLeft::on_first_frame() {
    counts_ = level == hb::prefs().get_int(key::LevelNumber);
    if (!counts_) return;
    for (hb::SceneObject c : object().children()) {
        if (c.tag() != "Wheat" || !c.collider().enabled()) continue;
        // The first stalk's material stands for the whole block.
        if (!crop_) crop_ = c.renderer().shared_material();
        standing_.push_back(c);
    }
    shown_ = crop_;
}

void WheatLeft::paint(hb::Material from, hb::Material to) {
    // Only a stalk that wears what this behaviour gave it: anything else is not ours to change.
    for (hb::SceneObject s : standing_)
        if (hb::Renderer r = s.renderer(); r.shared_material() == from) r.set_shared_material(to);
}

void WheatLeft::on_update() {
    if (!counts_) return;
    // Drop what the rules worked since the last frame: cut (gone) or sprayed (trigger off).
    std::size_t kept = 0;
    // Compacts the list in place; the handle is tested before its collider is asked for.
    for (hb::SceneObject s : standing_)
        if (s && s.collider().enabled()) standing_[kept++] = s;
    standing_.resize(kept);

    int needed = still_needed(Counter.slider().value(), goal);
    hb::Material want = crop_;
    if (Counter.active_in_hierarchy() && needed > 0) want = needed <= last ? Last : Left;
    if (want == shown_) return;
    // Must run before shown_ changes, since paint finds its stalks by the old material.
    paint(shown_, want);
    shown_ = want;
}
