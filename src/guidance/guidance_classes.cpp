/*
 * Registers the guidance behaviours, each under its C++ class name, when add_game_classes calls
 * it.
 */
#include "game_classes.hpp"
#include "guidance/camera_change.hpp"
#include "guidance/checkpoint11.hpp"
#include "guidance/checkpoint_controller11.hpp"
#include "guidance/look_at_target_controller11.hpp"
#include "platform/platform.hpp"

// A platform version other than 1 stops the build here.
static_assert(hb::platform_version == 1, "the guidance room is written against platform 1");

void add_guidance_classes(hb::ClassTable& table) {
    table.add<Checkpoint11>("Checkpoint11");
    table.add<CheckpointController11>("CheckpointController11");
    table.add<LookAtTargetController11>("LookAtTargetController11");
    table.add<CameraChange>("CameraChange");
}
