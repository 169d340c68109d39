#pragma once
// Handles to behaviours. A Ref goes empty when its behaviour's object is destroyed, so a
// process-wide field that outlives its scene never dangles.
#include <cstdint>

namespace hb {

class Behaviour;

struct BehaviourId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(BehaviourId, BehaviourId) = default;
};

// The live behaviour with this id, or nullptr when it is gone.
Behaviour* resolve(BehaviourId id);

template <class T> class Ref {
public:
    Ref() = default;
    Ref(BehaviourId id) : id_(id) {}
    Ref(const T* b);

    // nullptr when empty or stale.
    T* get() const;
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    BehaviourId id() const { return id_; }
    friend bool operator==(Ref a, Ref b) { return a.id_ == b.id_; }

private:
    BehaviourId id_;
};

} // namespace hb
