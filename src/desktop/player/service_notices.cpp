#include "desktop/player/service_notices.hpp"

namespace hb::desktop {

void ServiceNotices::attach(engine::Runtime& rt, const engine::AndroidEmulation* android) {
    if (attached_) return;
    inner_ = rt.swap_app(this);
    attached_ = true;
    android_ = android;
    if (android_) intents_seen_ = android_->intents.size();
}

void ServiceNotices::detach(engine::Runtime& rt) {
    if (!attached_) return;
    if (rt.services().app == this) rt.swap_app(inner_);
    attached_ = false;
}

void ServiceNotices::quit() {
    if (inner_) inner_->quit();
}

bool ServiceNotices::open(std::string_view address) {
    bool handed = inner_ && inner_->open(address);
    show(handed ? "Opening in your browser" : "This would open in a browser", std::string(address));
    return handed;
}

void ServiceNotices::update(float seconds) {
    if (android_ && android_->intents.size() > intents_seen_) {
        intents_seen_ = android_->intents.size();
        // The phone would offer its share sheet with this text.
        show("Shared through the share sheet", android_->last_shared_text);
    }
    if (left_ > 0) {
        left_ -= seconds;
        if (left_ <= 0) notice_ = {};
    }
}

void ServiceNotices::show(std::string title, std::string body) {
    notice_ = ServiceNotice{std::move(title), std::move(body)};
    left_ = shown_seconds;
}

} // namespace hb::desktop
