#pragma once
// Local notifications (a phone's scheduled reminders): initialise, send one with a delay, icons and
// custom data, cancel every pending one. `LocalNotifications` is the front; behind it sits a
// `NotificationPlatform`, which a phone build implements over its service. Desktop and headless
// builds use `RecordingNotifications`: it keeps pending notifications against a clock that tests
// can replace (seconds; the engine's real time since start by default), and delivers each one whose
// time has come: a log line "Notification: <title>: <text>" and an entry in `delivered()`. Due
// notifications are delivered at the start of every frame and on `poll()`.
//
// - A delay below 0 counts as 0. Cancelling removes every pending notification (delivered ones
//   stay in the record).
// - `Engine::reset` puts a fresh stand-in back.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct LocalNotification {
    std::int32_t id = 0;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::string data;
    double fireTime = 0;  // on the platform's clock
};

class NotificationPlatform {
public:
    virtual ~NotificationPlatform() = default;
    virtual void initialize() = 0;
    // Returns the new notification's id.
    virtual std::int32_t send(LocalNotification n, double delaySeconds) = 0;
    virtual void cancelAll() = 0;
    virtual void poll() {}
};

class RecordingNotifications : public NotificationPlatform {
public:
    RecordingNotifications();
    void initialize() override;
    std::int32_t send(LocalNotification n, double delaySeconds) override;
    void cancelAll() override;
    void poll() override;

    void setClock(std::function<double()> now) { clock_ = std::move(now); }
    double now() const { return clock_(); }
    const std::vector<LocalNotification>& pending() const { return pending_; }
    const std::vector<LocalNotification>& delivered() const { return delivered_; }
    int initializations() const { return initializations_; }
    int cancellations() const { return cancellations_; }

private:
    std::function<double()> clock_;
    std::vector<LocalNotification> pending_;
    std::vector<LocalNotification> delivered_;
    std::int32_t nextId_ = 1;
    int initializations_ = 0;
    int cancellations_ = 0;
};

class LocalNotifications {
public:
    static void initialize();
    static std::int32_t send(const std::string& title, const std::string& text, double delaySeconds,
                             const std::string& smallIcon, const std::string& largeIcon, const std::string& data);
    static void cancelAll();
    static void poll();

    static NotificationPlatform& platform();
    // The desktop stand-in, or null when a phone platform was set.
    static RecordingNotifications* recording();
    static void setPlatform(std::unique_ptr<NotificationPlatform> p);
    static void reset();  // a fresh stand-in
};

}  // namespace eng
