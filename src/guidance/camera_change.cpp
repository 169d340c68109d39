/*
 * Flips the arrow between two markers: with i starting at 0, the first press moves it to
 * Position2, the second to Position1, and so on.
 */
#include "guidance/camera_change.hpp"

void CameraChange::describe(hb::Describe<CameraChange>& d) {
    d.field("Arrow", &CameraChange::Arrow);
    d.field("Position1", &CameraChange::Position1);
    d.field("Position2", &CameraChange::Position2);
    d.hidden("i", &CameraChange::i);
    d.op("ChangePosition", &CameraChange::ChangePosition);
}

void CameraChange::ChangePosition() {
    if (i == 1) {
        Arrow.set_position(Position1.position());
        i = 0;
    } else if (i == 0) {
        Arrow.set_position(Position2.position());
        i = 1;
    }
}
