#include "level/equipment_attach.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "state/keys.hpp"

namespace {
// The tags of the zones that hitch an implement.
constexpr std::array<std::string_view, 8> kImplementTags{"Rower",   "WaterTank", "Lorry",    "SeedDrop",
                                                         "Tractor", "Cutter",    "SeedLine", "PestTank"};
} // namespace

void EquipmentAttach::describe(hb::Describe<EquipmentAttach>& d) {
    d.field("Attach", &EquipmentAttach::Attach);
    d.field("ReverseOnly", &EquipmentAttach::ReverseOnly);
    d.field("ForwardOnly", &EquipmentAttach::ForwardOnly);
    d.field("AttachObjIndex", &EquipmentAttach::AttachObjIndex);
    d.hidden("controllerObj", &EquipmentAttach::controllerObj);
}

void EquipmentAttach::on_first_frame() {
    controllerObj = hb::find_behaviour<Cutter>();
}

void EquipmentAttach::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.tag != "Attach") return;
    std::string own = object().tag();
    if (std::find(kImplementTags.begin(), kImplementTags.end(), own) == kImplementTags.end()) return;
    int level = hb::prefs().get_int(key::LevelNumber);
    // The levels whose implement comes with an action button.
    if (level >= 4 && level <= 6 && Cutter::ins) Cutter::ins->ButtonTrigger.activate();
    // A zone switched on by the level set-up can be entered before its own first frame.
    if (!controllerObj) controllerObj = hb::find_behaviour<Cutter>();
    if (!controllerObj) return;
    controllerObj->ScreenFadeObj.activate();
    // No guard against repetition: every new entry fades again and starts another hitch.
    start_routine(controllerObj->Attach(AttachObjIndex, 1));
}

void EquipmentAttach::on_trigger_exit(const hb::TriggerInfo&) {
    Attach.deactivate();
    ReverseOnly.deactivate();
    ForwardOnly.deactivate();
}
