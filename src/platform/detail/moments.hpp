#pragma once
// Which moments a class overrides, worked out at compile time when it is registered, so that
// the runtime keeps per-frame lists of only the behaviours that use them.
#include <type_traits>

#include "platform/detail/class_info.hpp"

namespace hb::detail {

template <class T> constexpr unsigned moments_of() {
    auto bit = [](Moment m, bool overridden) { return overridden ? static_cast<unsigned>(m) : 0u; };
    using Plain = void (Behaviour::*)();
    using Trigger = void (Behaviour::*)(const TriggerInfo&);
    return bit(Moment::Create, !std::is_same_v<decltype(&T::on_create), Plain>) |
           bit(Moment::FirstFrame, !std::is_same_v<decltype(&T::on_first_frame), Plain>) |
           bit(Moment::Update, !std::is_same_v<decltype(&T::on_update), Plain>) |
           bit(Moment::LateUpdate, !std::is_same_v<decltype(&T::on_late_update), Plain>) |
           bit(Moment::TriggerEnter, !std::is_same_v<decltype(&T::on_trigger_enter), Trigger>) |
           bit(Moment::TriggerExit, !std::is_same_v<decltype(&T::on_trigger_exit), Trigger>);
}

} // namespace hb::detail
