/*
 * Runs delayed calls, routine steps and delayed destructions once scaled game time reaches them.
 * Requests become entries that push() files, and run_due() takes them off the heap and carries
 * them out. While in_frame_ is set, new entries wait in incoming_ until end_frame(), so work that
 * queues more work can't loop within one frame. Cancelled work stays queued and is recognised as
 * stale by its epoch, its generation or a failed world lookup. Ended routines keep their coroutine
 * frames until collect(), which must not be called from inside a running routine.
 */
#include "engine/core/scheduler.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/world.hpp"
#include "platform/runtime.hpp"

namespace hb::engine {

namespace {
// Waits land on the frame where scaled time has reached them; the tolerance absorbs the
// rounding of summing single-precision frame times.
constexpr double due_tolerance = 1e-5;

// Index in the high half, generation in the low: index 3, generation 2 gives 0x0000000300000002. A
// reused index with a new generation therefore gets a different key.
std::uint64_t key_of(BehaviourId id) {
    return (std::uint64_t(id.index) << 32) | id.generation;
}
} // namespace

Scheduler::Scheduler(World& world) : world_(world) {
    // Slot 0 is a placeholder, so a handle with index 0 can mean "no routine".
    routines_.emplace_back();
}

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

void Scheduler::end_frame() {
    in_frame_ = false;
    for (const Entry& e : incoming_)
        heap_.push(e);
    incoming_.clear();
}

void Scheduler::push(Entry e) {
    // Numbered here, before the entry goes to either list, so seq follows the order of asking even
    // for entries that wait in incoming_.
    e.seq = seq_++;
    if (in_frame_)
        incoming_.push_back(e);
    else
        heap_.push(e);
}

// A pair that was never cancelled has no map entry and counts as epoch 0.
std::uint64_t Scheduler::epoch(BehaviourId owner, const OperationInfo* op) const {
    auto it = epochs_.find({key_of(owner), op});
    return it == epochs_.end() ? 0 : it->second;
}

void Scheduler::call_later(BehaviourId owner, const OperationInfo& op, float seconds) {
    Entry e{};
    // Negative and NaN delays both fail the comparison and count as 0.
    e.due = now_ + (seconds > 0 ? seconds : 0);
    e.kind = Kind::Call;
    e.owner = owner;
    e.op = &op;
    e.epoch = epoch(owner, &op);
    push(e);
}

// Cancels by raising the epoch. A call queued at epoch 0 no longer matches once this makes it 1,
// and run_due() skips it; a call queued afterwards stores 1 and runs. An owner that is gone or an
// unknown operation changes nothing.
void Scheduler::cancel_calls(BehaviourId owner, std::string_view op) {
    Behaviour* b = world_.resolve(owner);
    if (const OperationInfo* info = b ? b->class_info().find_operation(op) : nullptr) ++epochs_[{key_of(owner), info}];
}

void Scheduler::destroy_later(SceneObject obj, float seconds) {
    Entry e{};
    e.due = now_ + (seconds > 0 ? seconds : 0);
    e.kind = Kind::Destroy;
    e.object = obj;
    push(e);
}

// Runs the routine up to its first wait before returning, so the handle may already be stale if
// the routine finished at once.
RoutineHandle Scheduler::start(BehaviourId owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    // A member routine is its author's code: an author destroyed already (this frame, its
    // object not yet freed) gets no further calls, so its routine does not start.
    BehaviourId author = h.promise().author ? h.promise().author->id() : BehaviourId{};
    // release() passed the coroutine to this function, so a refused one must be destroyed here.
    if (!world_.resolve(owner) || (author.index && !world_.resolve(author))) {
        h.destroy();
        return {};
    }
    std::uint32_t index;
    if (!free_routines_.empty()) {
        index = free_routines_.back();
        free_routines_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    RoutineSlot& s = routines_[index];
    s.handle = h;
    s.owner = owner;
    s.author = author;
    s.ended = false;
    RoutineHandle handle{index, s.generation};
    // Tracked before the first step, so that a routine which destroys its own behaviour in that
    // step is found and ended.
    track(owner, handle);
    if (s.author.index && !(s.author == owner)) track(s.author, handle);
    resume(handle);
    return handle;
}

void Scheduler::track(BehaviourId b, RoutineHandle h) {
    Owned& o = by_behaviour_[key_of(b)];
    o.routines.push_back(h);
    // Sweeps out finished handles only when the list has doubled since the last sweep, which keeps
    // the average cost low. If 10 of 16 still run, the next sweep comes at 20; if 5 do, the floor
    // of 8 puts it at 16.
    if (o.routines.size() >= 2 * o.compacted_size) {
        std::erase_if(o.routines, [&](RoutineHandle r) { return !running(r); });
        o.compacted_size = std::max<std::size_t>(8, o.routines.size());
    }
}

void Scheduler::resume(RoutineHandle h) {
    RoutineSlot& s = routines_[h.index];
    if (s.ended || s.generation != h.generation) return;
    // Copied out because the step may start other routines and grow routines_, which would leave
    // `s` dangling.
    auto co = s.handle;
    co.resume();
    RoutineSlot& after = routines_[h.index]; // the vector may have grown meanwhile
    // The step may have stopped this very routine; queuing another resumption would be pointless.
    if (after.ended || after.generation != h.generation) return;
    if (co.done()) {
        end(h.index);
        return;
    }
    float wait = co.promise().wait_seconds;
    Entry e{};
    e.due = now_ + (wait > 0 ? wait : 0);
    e.kind = Kind::Resume;
    e.routine = h;
    push(e);
}

void Scheduler::end(std::uint32_t index) {
    RoutineSlot& s = routines_[index];
    if (s.ended) return;
    s.ended = true;
    // Makes outstanding handles and any queued Resume entry stale at once, before the slot can be
    // reused.
    s.generation++;
    // The frame is freed in collect(): the routine may be the one running right now.
    to_free_.push_back(index);
}

void Scheduler::stop(RoutineHandle h) {
    if (h.index == 0 || h.index >= routines_.size()) return;
    if (routines_[h.index].generation != h.generation) return;
    end(h.index);
}

bool Scheduler::running(RoutineHandle h) const {
    return h.index && h.index < routines_.size() && !routines_[h.index].ended &&
           routines_[h.index].generation == h.generation;
}

std::size_t Scheduler::live_routines() const {
    std::size_t n = 0;
    for (const auto& r : routines_)
        n += !r.ended;
    return n;
}

void Scheduler::behaviour_destroyed(BehaviourId id) {
    if (!epochs_.empty()) std::erase_if(epochs_, [&](const auto& e) { return e.first.owner == key_of(id); });
    auto it = by_behaviour_.find(key_of(id));
    if (it == by_behaviour_.end()) return;
    // end() leaves by_behaviour_ alone, so this list can be walked while its routines are ended.
    for (RoutineHandle r : it->second.routines)
        if (running(r)) end(r.index);
    by_behaviour_.erase(it);
}

void Scheduler::collect() {
    for (std::uint32_t index : to_free_) {
        RoutineSlot& s = routines_[index];
        if (s.handle) s.handle.destroy();
        s.handle = {};
        // The slot becomes reusable only now, after its old coroutine frame is gone.
        free_routines_.push_back(index);
    }
    to_free_.clear();
}

void Scheduler::run_due() {
    std::size_t resumed = 0;
    while (!heap_.empty()) {
        const Entry& top = heap_.top();
        // A wait due at 0.5 runs when the clock reads 0.499995, since 0.5 is within 0.500005,
        // instead of slipping a whole frame.
        if (top.due > now_ + due_tolerance) break;
        // Copied before pop(), which invalidates the reference to the top.
        Entry e = top;
        heap_.pop();
        if (++resumed > max_resumes_per_frame) {
            log("Error: more than a million delayed calls and routine steps fell due in one frame; the rest wait");
            std::fprintf(stderr, "haybrook: runaway routines: over %zu resumptions in one frame\n",
                         max_resumes_per_frame);
            // Put back with its due time and seq unchanged, so it keeps its place for the next
            // run.
            heap_.push(e);
            break;
        }
        switch (e.kind) {
        case Kind::Call: {
            Behaviour* b = world_.resolve(e.owner);
            if (!b || e.epoch != epoch(e.owner, e.op)) break;
            e.op->invoke(*b, Value{});
            break;
        }
        case Kind::Resume:
            resume(e.routine);
            break;
        case Kind::Destroy:
            world_.destroy(e.object);
            break;
        }
    }
}

} // namespace hb::engine
