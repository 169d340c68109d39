/*
 * Writes one end-of-level text into a label on the first frame, choosing between two static
 * builders that take plain values and touch no scene state.
 */
#include "hud/level_report.hpp"

#include "hud/level_clock.hpp"
#include "state/level_controller.hpp"

void LevelReport::describe(hb::Describe<LevelReport>& d) {
    d.field("Report", &LevelReport::Report);
    d.field("failure", &LevelReport::failure);
}

std::string LevelReport::completed(float used, float left) {
    return "Time used " + LevelController::CountdownText(used) + "   Time left " + LevelController::CountdownText(left);
}

std::string LevelReport::failed(const std::string& cause, float left) {
    if (!cause.empty()) return cause;
    // A reported cause has already won by here, even when the countdown also stands at zero.
    if (!(left > 0)) return "Time ran out before the job was done.";
    return "The level was failed.";
}

void LevelReport::on_first_frame() {
    LevelController* controller = LevelController::current();
    LevelClock* clock = LevelClock::ins.get();
    // Without a controller the time left counts as 0, which a failure without a cause reports as
    // time running out.
    float left = controller ? controller->time_left() : 0;
    if (failure)
        Report.set_text(failed(clock ? clock->cause : std::string(), left));
    else
        Report.set_text(completed(clock ? clock->used : 0, left));
}
