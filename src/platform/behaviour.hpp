#pragma once
// The base of every game behaviour, its moments, delayed calls and timed routines.
#include "platform/coroutine.hpp"
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/ref.hpp"
#include "platform/scene_object.hpp"

namespace hb {

struct ClassInfo;
namespace engine {
class World;
}

// What a trigger volume is told about the other collider.
struct TriggerInfo {
    SceneObject other;
    std::string tag;
    int layer = 0;
};

struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// A timed routine: a coroutine that waits seconds of scaled game time between its steps.
// It does nothing until a behaviour starts it; from then on it belongs to that behaviour.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        promise_type() = default;
        // A member coroutine records its author, so that the runtime ends the routine
        // if the author is destroyed before its owner.
        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&&...) requires std::is_base_of_v<Behaviour, std::remove_cvref_t<Self>>
            : author(&self) {}

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        const Behaviour* author = nullptr;
        // The wait asked for by the last co_await; negative: the next frame.
        float wait_seconds = -1;
    };

    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Hands the coroutine over (to the runtime's scheduler).
    std::coroutine_handle<promise_type> release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().wait_seconds = seconds < 0 ? 0 : seconds;
    }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept { h.promise().wait_seconds = -1; }
    void await_resume() const noexcept {}
};
// `co_await wait_seconds(s)`: resumes on the first frame at which s seconds of scaled time
// have passed, and never in the same frame (a wait of 0 resumes on the next frame).
inline WaitSeconds wait_seconds(float s) {
    return {s};
}
inline NextFrame next_frame() {
    return {};
}

class Behaviour {
public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    SceneObject object() const { return object_; }
    BehaviourId id() const { return id_; }
    const ClassInfo& class_info() const { return *class_; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);

    // The moments, in the order of a frame. Override only those the class uses: the
    // runtime calls no moment that a class leaves alone.
    // Created: when the scene loads, or when the object is first activated.
    virtual void on_create() {}
    // Once, before the first every-frame call.
    virtual void on_first_frame() {}
    virtual void on_update() {}
    // After every behaviour's update of the frame.
    virtual void on_late_update() {}
    // Reported for every behaviour of the trigger's object, enabled or not.
    virtual void on_trigger_enter(const TriggerInfo&) {}
    virtual void on_trigger_exit(const TriggerInfo&) {}

    // Runs this behaviour's named operation (one without arguments) after `seconds` of
    // scaled time. An unknown name is logged and nothing is scheduled.
    void call_later(std::string_view operation, float seconds);
    // Cancels every pending delayed call of that name on this behaviour.
    void cancel_call(std::string_view operation);
    // The routine runs at once up to its first wait, then belongs to this behaviour: it goes
    // on while the behaviour is disabled and ends when its object is destroyed.
    RoutineHandle start_routine(Routine routine);
    // Stopping a routine that already ended does nothing.
    void stop_routine(RoutineHandle routine);

private:
    friend class engine::World;
    SceneObject object_;
    BehaviourId id_;
    const ClassInfo* class_ = nullptr;
    bool enabled_ = true;
};

template <class T> Ref<T>::Ref(const T* b) : id_(b ? b->id() : BehaviourId{}) {}

template <class T> T* Ref<T>::get() const {
    return dynamic_cast<T*>(resolve(id_));
}

template <class T> Ref<T> SceneObject::find_behaviour_in_children(bool include_inactive) const {
    for (BehaviourId b : behaviours(true, include_inactive))
        if (dynamic_cast<T*>(resolve(b))) return Ref<T>(b);
    return {};
}

template <class T> Ref<T> SceneObject::behaviour() const {
    for (BehaviourId b : behaviours(false, true))
        if (dynamic_cast<T*>(resolve(b))) return Ref<T>(b);
    return {};
}

// The first behaviour of class T on an active object of the loaded scenes, or empty.
template <class T> Ref<T> find_behaviour(bool include_inactive = false) {
    for (BehaviourId b : all_behaviours(include_inactive))
        if (dynamic_cast<T*>(resolve(b))) return Ref<T>(b);
    return {};
}

} // namespace hb
