#pragma once
// Delayed calls and timed routines, in scaled game time. Entries wait in one heap ordered
// by due time, then by the order they were made; adding and firing are O(log n).
// Anything scheduled during a frame runs at the earliest on the next frame.
#include "platform/coroutine.hpp"
#include <cstdint>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/describe.hpp"

namespace hb::engine {

class World;

class Scheduler {
public:
    explicit Scheduler(World& world);
    ~Scheduler();

    // `now` is the scaled game time of the current frame, `frame` its number.
    void begin_frame(double now, std::uint64_t frame) {
        now_ = now;
        frame_ = frame;
        in_frame_ = true;
    }
    // After the frame's destruction: what the frame scheduled may fall due from the next one.
    void end_frame();

    void call_later(BehaviourId owner, const OperationInfo& op, float seconds);
    void cancel_calls(BehaviourId owner, std::string_view op);
    void destroy_later(SceneObject obj, float seconds);

    RoutineHandle start(BehaviourId owner, Routine routine);
    void stop(RoutineHandle h);
    bool running(RoutineHandle h) const;

    // Runs everything due now (step 6 of a frame).
    void run_due();
    // Ends the routines of a destroyed behaviour (as owner or author) and drops its calls.
    void behaviour_destroyed(BehaviourId id);
    // Frees the frames of ended routines; called after the frame's destruction.
    void collect();

    std::size_t pending() const { return heap_.size() + incoming_.size(); }
    std::size_t live_routines() const;
    // A frame that resumes more than this many entries stops with a logged error.
    static constexpr std::size_t max_resumes_per_frame = 1'000'000;

private:
    enum class Kind : std::uint8_t { Call, Resume, Destroy };
    struct Entry {
        double due;
        std::uint64_t seq;
        Kind kind;
        BehaviourId owner;       // Call
        const OperationInfo* op; // Call
        std::uint64_t epoch;     // Call: cancellation epoch when scheduled
        RoutineHandle routine;   // Resume
        SceneObject object;      // Destroy
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    };
    struct RoutineSlot {
        std::uint32_t generation = 1;
        std::coroutine_handle<Routine::promise_type> handle;
        BehaviourId owner;
        BehaviourId author;
        bool ended = true;
    };

    void push(Entry e);
    void resume(RoutineHandle h);
    void end(std::uint32_t index);
    std::uint64_t epoch(BehaviourId owner, const OperationInfo* op) const;

    World& world_;
    double now_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t seq_ = 0;
    std::priority_queue<Entry, std::vector<Entry>, Later> heap_;
    // Made during the current frame: due at the earliest on the next one, so kept out of the
    // heap until the frame ends. (In the heap, one made due "now" would sort before an older
    // entry falling due within the rounding tolerance, and hold it back a frame.)
    std::vector<Entry> incoming_;
    bool in_frame_ = false;
    std::vector<RoutineSlot> routines_;
    std::vector<std::uint32_t> free_routines_;
    std::vector<std::uint32_t> to_free_;
    struct EpochKey {
        std::uint64_t owner;
        const OperationInfo* op;
        bool operator==(const EpochKey&) const = default;
    };
    struct EpochHash {
        std::size_t operator()(const EpochKey& k) const {
            return std::hash<std::uint64_t>()(k.owner) ^ (std::hash<const void*>()(k.op) * 31);
        }
    };
    // Bumped by cancel_calls; a call made under an older epoch is dropped when it falls due.
    std::unordered_map<EpochKey, std::uint64_t, EpochHash> epochs_;
    // The routines each behaviour owns or authored; entries of ended routines are dropped
    // when the list has doubled since it was last compacted.
    struct Owned {
        std::vector<RoutineHandle> routines;
        std::size_t compacted_size = 8;
    };
    void track(BehaviourId b, RoutineHandle h);
    std::unordered_map<std::uint64_t, Owned> by_behaviour_;
};

} // namespace hb::engine
