/*
 * Fills in an Android send intent through the Java bridge and starts it from the current activity,
 * using a subject and body put together in the constructor.
 */
#include "frontend/share.hpp"

#include "build_settings.hpp"

namespace {
constexpr std::string_view intent_class = "android.content.Intent";
}

Share::Share()
    : subject("Haybrook"), body(std::string(build_settings::store_page_address) + "  Enjoy Farming in the Valleys") {}

void Share::describe(hb::Describe<Share>& d) {
    d.hidden("subject", &Share::subject);
    d.hidden("body", &Share::body);
    d.op("ShareText", &Share::ShareText);
}

void Share::ShareText() {
    // The action and the extra keys are read from the Intent class's own constants, and the plain
    // text type lets Android match apps that accept text.
    hb::android::JavaObject intent(intent_class);
    intent.call("setAction", {hb::android::get_static_string(intent_class, "ACTION_SEND")});
    intent.call("setType", {std::string("text/plain")});
    intent.call("putExtra", {hb::android::get_static_string(intent_class, "EXTRA_SUBJECT"), subject});
    intent.call("putExtra", {hb::android::get_static_string(intent_class, "EXTRA_TEXT"), body});
    // Started directly, not through a chooser: Android decides how the target app is picked.
    hb::android::JavaObject activity = hb::android::current_activity();
    activity.call("startActivity", {&intent});
}
