#pragma once
// Events with subscribers: service events and the game's own (a checkpoint's event).
#include <functional>
#include <vector>

#include "platform/behaviour.hpp"

namespace hb {

// Subscribers of an event. Each subscription names the behaviour that owns it: a
// subscriber whose behaviour is gone is skipped, so a scene's screen never hears events
// after its scene unloads.
template <class... Args> class Callbacks {
public:
    void add(const Behaviour& owner, std::function<void(Args...)> fn) { subs_.push_back({owner.id(), std::move(fn)}); }
    void remove_all(const Behaviour& owner) {
        std::erase_if(subs_, [&](const Sub& s) { return s.owner == owner.id(); });
    }
    void raise(Args... args) {
        auto copy = subs_;
        for (auto& s : copy)
            if (resolve(s.owner)) s.fn(args...);
    }
    bool empty() const { return subs_.empty(); }
    void clear() { subs_.clear(); }

private:
    struct Sub {
        BehaviourId owner;
        std::function<void(Args...)> fn;
    };
    std::vector<Sub> subs_;
};

} // namespace hb
