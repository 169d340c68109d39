#pragma once
// The Android bridge on the desktop: knows the intent class and the current activity, and
// records every intent started ("action=... type=... extras=k=v|k=v").
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/runtime.hpp"
#include "platform/services.hpp"

namespace hb::engine {

class AndroidEmulation : public AndroidBridge {
public:
    struct Object {
        std::string class_name;
        std::string action, type;
        std::vector<std::pair<std::string, std::string>> extras;
    };
    std::uint32_t create(std::string_view class_name) override;
    void call(std::uint32_t object, std::string_view method, const std::vector<android::JavaArg>& args) override;
    std::string static_string(std::string_view class_name, std::string_view field) override;
    std::uint32_t activity() override;

    // One line per intent started from the activity.
    std::vector<std::string> intents;
    // The share text and subject of the last started intent, as the desktop shows it.
    std::string last_shared_text, last_shared_subject;
    std::vector<std::string> errors;

private:
    std::map<std::uint32_t, Object> objects_;
    std::uint32_t next_ = 1;
    std::uint32_t activity_ = 0;
};

} // namespace hb::engine
