#include "hud/level_report.hpp"

#include "hud/level_clock.hpp"
#include "level/cutter.hpp"

void LevelReport::describe(hb::Describe<LevelReport>& d) {
    d.field("Report", &LevelReport::Report);
    d.field("failure", &LevelReport::failure);
}

std::string LevelReport::completed(float used, float left) {
    return "Time used " + Cutter::CountdownText(used) + "   Time left " + Cutter::CountdownText(left);
}

std::string LevelReport::failed(const std::string& cause, float left) {
    if (!cause.empty()) return cause;
    if (!(left > 0)) return "Time ran out before the job was done.";
    return "The level was failed.";
}

void LevelReport::on_first_frame() {
    Cutter* cutter = Cutter::ins.get();
    LevelClock* clock = LevelClock::ins.get();
    float left = cutter ? cutter->time : 0;
    if (failure)
        Report.set_text(failed(clock ? clock->cause : std::string(), left));
    else
        Report.set_text(completed(clock ? clock->used : 0, left));
}
