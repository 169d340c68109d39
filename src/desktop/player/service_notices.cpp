/*
 * While attached, this takes the runtime's application slot, so opened addresses pass through
 * open() to the application it replaced, and update() polls the Android bridge's intent count for
 * shares. Both end in show(), which holds a single notice: a newer one replaces it and restarts
 * the countdown. The bottom lines work apart from that, each carrying its own expiry time, so
 * lines() can filter them without update().
 */
#include "desktop/player/service_notices.hpp"

#include "desktop/player/web_page.hpp"
#include "desktop/ui/frame_timings.hpp"

namespace hb::desktop {

void ServiceNotices::attach(engine::Runtime& rt, const engine::AndroidEmulation* android) {
    if (attached_) return;
    inner_ = rt.swap_app(this);
    attached_ = true;
    android_ = android;
    // Intents started before attaching count as seen, so they raise no notice.
    if (android_) intents_seen_ = android_->intents.size();
}

void ServiceNotices::detach(engine::Runtime& rt) {
    if (!attached_) return;
    // An application swapped in over this one since then is left in place.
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
        // Several intents since the last call give one notice, with the latest text.
        intents_seen_ = android_->intents.size();
        // The browser's share sheet where it has one; else the phone would offer its own
        // with this text, and the notice says so.
        if (!WebPage::share(android_->last_shared_subject, android_->last_shared_text))
            show("Shared through the share sheet", android_->last_shared_text);
    }
    if (left_ > 0) {
        left_ -= seconds;
        if (left_ <= 0) {
            notice_ = {};
            WebPage::announce({}, {});
        }
    }
}

void ServiceNotices::show(std::string title, std::string body) {
    notice_ = ServiceNotice{std::move(title), std::move(body)};
    left_ = shown_seconds;
    WebPage::announce(notice_.title, notice_.body);
}

void ServiceNotices::add_line(std::string line) {
    double now = now_seconds();
    std::erase_if(lines_, [now](const Line& l) { return l.until <= now; });
    lines_.push_back({std::move(line), now + shown_seconds});
    if (lines_.size() > 3) lines_.erase(lines_.begin()); // the oldest gives way
}

std::vector<std::string> ServiceNotices::lines() const {
    std::vector<std::string> up;
    double now = now_seconds();
    for (const Line& l : lines_)
        if (l.until > now) up.push_back(l.text);
    return up;
}

} // namespace hb::desktop
