#pragma once
// Where a frame's time goes: game logic (the runtime's frame less physics and drawing),
// physics steps, the UI (laying out, building and submitting its draw lists), and drawing
// the scene (submitting it, then waiting for the GPU to finish the whole frame, UI
// included, before the swap). `busy` is all of these; `period` is the time from one frame
// to the next, waits for the display and the frame cap included. Averages over the last
// second's worth of frames, for the overlay and the benchmark.
#include <array>
#include <cstddef>

namespace hb::desktop {

struct FrameSplit {
    double logic = 0, physics = 0, ui = 0, draw = 0, busy = 0, period = 0; // seconds
};

class FrameTimings {
public:
    static constexpr std::size_t window = 60;

    void add(const FrameSplit& s);
    FrameSplit average() const;
    std::size_t frames() const { return count_; }

private:
    std::array<FrameSplit, window> recent_{};
    std::size_t next_ = 0, count_ = 0;
};

// Seconds on a monotonic clock.
double now_seconds();

} // namespace hb::desktop
