/*
 * Plays the Java side of Android with a table of objects keyed by integer ids. A share goes
 * through it as a chain: create makes an intent, call fills in its action, type and extras, and
 * startActivity on the id from activity() turns it into one recorded line. Intents and the
 * activity draw their ids from one counter that starts at 1, which leaves 0 free to mean no
 * object. Unknown classes, fields and methods are noted in errors, while a call on an unknown id
 * does nothing.
 */
#include "engine/services/android_emulation.hpp"

namespace hb::engine {

namespace {
constexpr std::string_view intent_class = "android.content.Intent";
}

std::uint32_t AndroidEmulation::create(std::string_view class_name) {
    if (class_name != intent_class) {
        errors.push_back("no class " + std::string(class_name));
        return 0;
    }
    std::uint32_t id = next_++;
    objects_[id] = Object{std::string(class_name), {}, {}, {}};
    return id;
}

std::string AndroidEmulation::static_string(std::string_view class_name, std::string_view field) {
    if (class_name == intent_class) {
        if (field == "ACTION_SEND") return "android.intent.action.SEND";
        if (field == "EXTRA_SUBJECT") return "android.intent.extra.SUBJECT";
        if (field == "EXTRA_TEXT") return "android.intent.extra.TEXT";
    }
    errors.push_back("no static field " + std::string(class_name) + "." + std::string(field));
    return {};
}

std::uint32_t AndroidEmulation::activity() {
    // Made on the first request and kept, since startActivity is recognised by comparing against
    // this one id.
    if (!activity_) {
        activity_ = next_++;
        objects_[activity_] = Object{"android.app.Activity", {}, {}, {}};
    }
    return activity_;
}

void AndroidEmulation::call(std::uint32_t object, std::string_view method, const std::vector<android::JavaArg>& args) {
    auto it = objects_.find(object);
    if (it == objects_.end()) return;
    Object& o = it->second;
    // A missing argument or a Java object reads as empty text, and an int is written in decimal,
    // so extras are stored as text whatever was passed.
    auto text = [&](std::size_t k) -> std::string {
        if (k >= args.size()) return {};
        if (auto* s = std::get_if<std::string>(&args[k])) return *s;
        if (auto* i = std::get_if<int>(&args[k])) return std::to_string(*i);
        return {};
    };
    if (o.class_name == intent_class) {
        if (method == "setAction")
            o.action = text(0);
        else if (method == "setType")
            o.type = text(0);
        else if (method == "putExtra")
            o.extras.emplace_back(text(0), text(1));
        else
            errors.push_back("Intent has no method " + std::string(method));
        return;
    }
    if (object == activity_ && method == "startActivity" && !args.empty()) {
        auto* p = std::get_if<android::JavaObject*>(&args[0]);
        // A null or unknown intent is dropped without a recorded line or an error.
        if (!p || !*p) return;
        auto in = objects_.find((*p)->id());
        if (in == objects_.end()) return;
        std::string line = "action=" + in->second.action + " type=" + in->second.type + " extras=";
        for (std::size_t k = 0; k < in->second.extras.size(); ++k) {
            // The bar goes between extras only: SUBJECT "Hi" followed by TEXT "Yo" ends the line
            // with "extras=android.intent.extra.SUBJECT=Hi|android.intent.extra.TEXT=Yo".
            if (k) line += "|";
            line += in->second.extras[k].first + "=" + in->second.extras[k].second;
            if (in->second.extras[k].first == "android.intent.extra.TEXT")
                last_shared_text = in->second.extras[k].second;
            if (in->second.extras[k].first == "android.intent.extra.SUBJECT")
                last_shared_subject = in->second.extras[k].second;
        }
        intents.push_back(line);
        return;
    }
    errors.push_back(o.class_name + " has no method " + std::string(method));
}

} // namespace hb::engine
