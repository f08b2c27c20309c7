/*
 * Forwards notification calls to one replaceable platform object and implements the in-memory
 * platform used by default. There, send puts an entry into pending_, and poll moves it to
 * delivered_ once the clock reaches its fire time. First use of the shared state installs the
 * hooks that poll at the start of a frame and reset with the engine.
 */
#include "engine/platform/LocalNotifications.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
struct NotificationState {
    std::unique_ptr<NotificationPlatform> platform = std::make_unique<RecordingNotifications>();
};

NotificationState& state() {
    // The initialiser runs once, so each hook is added a single time; setPlatform and reset swap
    // only the platform inside, and the hooks reach whichever one is set.
    static NotificationState* s = [] {
        auto* st = new NotificationState();  // lives for the process
        Engine::addResetHook([] { LocalNotifications::reset(); });
        Engine::addHook(FrameStage::BeginFrame, [] { LocalNotifications::poll(); });
        return st;
    }();
    return *s;
}
}  // namespace

RecordingNotifications::RecordingNotifications()
    : clock_([] { return static_cast<double>(Time::realtimeSinceStartup()); }) {}

void RecordingNotifications::initialize() {
    ++initializations_;
    Log::info("Notifications: initialize");
}

std::int32_t RecordingNotifications::send(LocalNotification n, double delaySeconds) {
    n.id = nextId_++;
    // At clock 10 a delay of 5 fires at 15, and a delay of -3 at 10, due on the next poll.
    n.fireTime = now() + std::max(0.0, delaySeconds);
    Log::info("Notifications: scheduled \"" + n.title + "\" in " + std::to_string(static_cast<long long>(delaySeconds)) +
              " s");
    pending_.push_back(std::move(n));
    return pending_.back().id;
}

void RecordingNotifications::cancelAll() {
    ++cancellations_;
    if (!pending_.empty()) Log::info("Notifications: cancelled " + std::to_string(pending_.size()));
    pending_.clear();
}

void RecordingNotifications::poll() {
    double t = now();
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i].fireTime <= t) {
            Log::info("Notification: " + pending_[i].title + ": " + pending_[i].text);
            delivered_.push_back(std::move(pending_[i]));
            // Erasing slides the next entry into slot i, so i stays. At time 10 with fire times
            // 12, 3 and 5, the last two both leave from slot 1, in scheduling order rather than by
            // fire time.
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void LocalNotifications::initialize() { platform().initialize(); }

std::int32_t LocalNotifications::send(const std::string& title, const std::string& text, double delaySeconds,
                                      const std::string& smallIcon, const std::string& largeIcon,
                                      const std::string& data) {
    LocalNotification n;
    n.title = title;
    n.text = text;
    n.smallIcon = smallIcon;
    n.largeIcon = largeIcon;
    n.data = data;
    return platform().send(std::move(n), delaySeconds);
}

void LocalNotifications::cancelAll() { platform().cancelAll(); }
void LocalNotifications::poll() { platform().poll(); }
NotificationPlatform& LocalNotifications::platform() { return *state().platform; }
RecordingNotifications* LocalNotifications::recording() {
    return dynamic_cast<RecordingNotifications*>(state().platform.get());
}
void LocalNotifications::setPlatform(std::unique_ptr<NotificationPlatform> p) {
    // Null is ignored, so platform() still has an object to return.
    if (p) state().platform = std::move(p);
}
// Pending and delivered entries, counters and a replaced clock go with the old object; ids start
// at 1 again.
void LocalNotifications::reset() { state().platform = std::make_unique<RecordingNotifications>(); }

}  // namespace eng
