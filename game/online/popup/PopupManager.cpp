/*
 * Routes popup requests to their windows. Notices go through a queue shared by the process:
 * `ShowPopup` adds under the lock and returns, and the active manager's `update` takes them out at
 * a limited rate. The other kinds go straight to `ShowPopupNow`, which both paths share. The queue
 * does not belong to a manager, so notices raised before one wakes, or between two managers, wait
 * there.
 */
#include "game/online/popup/PopupManager.h"

#include <deque>
#include <mutex>
#include <set>

#include "engine/base/Log.h"

namespace {

struct NoticeQueue {
    std::mutex mutex;
    std::deque<PopupData> items;
    std::size_t dropped = 0;
};
// Built on first use; C++ makes that initialisation thread-safe, so whichever thread comes first
// may create the queue.
NoticeQueue& notices() {
    static NoticeQueue q;
    return q;
}

// One log line per cause, for the life of the process (main thread).
void logOnce(const std::string& line) {
    static std::set<std::string> said;
    if (said.insert(line).second) eng::Log::warning(line);
}

}  // namespace

void PopupManager::ShowPopup(std::int32_t typePopup, const std::string& title, const std::string& content,
                             const std::string& btn, bool autoClose) {
    if (typePopup == 2) {
        NoticeQueue& q = notices();
        std::size_t dropped = 0;
        {
            std::lock_guard lock(q.mutex);
            q.items.push_back(PopupData{2, title, content, btn, autoClose});
            // Checked after the push: the 21st notice makes the size 21, the front one goes and 20
            // remain, the newest among them.
            if (q.items.size() > kMaxQueued) {
                q.items.pop_front();
                dropped = ++q.dropped;
            }
        }
        // Non-zero only when this call dropped a notice. The count was copied under the lock, so
        // the log is written without holding it.
        if (dropped)
            eng::Log::warning("PopupManager: too many notices waiting; the oldest was dropped (" + std::to_string(dropped) +
                              " dropped so far)");
        return;
    }
    if (typePopup < 1 || typePopup > 4) return;
    // Read only after the notice branch has returned, so threads that post notices do not touch
    // `instance`.
    PopupManager* m = instance.get();
    if (!m) {
        logOnce("PopupManager: no popup manager in the scene; a popup was not shown");
        return;
    }
    m->ShowPopupNow(typePopup, title, content, btn, autoClose);
}

void PopupManager::ShowPopupNow(std::int32_t type, const std::string& title, const std::string& content,
                                const std::string& btn, bool autoClose) {
    // Checked here too because the method is public; it also keeps the subtraction below from
    // going under zero. Kind 2 is valid here, as `update` passes queued notices on.
    if (type < 1 || type > 4) return;
    // Kind 1 uses `popups[0]`, kind 4 `popups[3]`; a list that is too short counts as a missing
    // window.
    std::size_t index = static_cast<std::size_t>(type - 1);
    Popup* window = index < popups.size() ? popups[index].get() : nullptr;
    if (!window) {
        logOnce("PopupManager: no window for popups of kind " + std::to_string(type) + "; not shown");
        return;
    }
    window->show(title, content, btn, autoClose);
}

void PopupManager::awake() {
    if (PopupManager* first = instance.get(); first && first != this) {
        // The same manager placed again in a later scene: the first one stays in use.
        eng::destroy(&gameObject());
        return;
    }
    instance = this;
    eng::dontDestroyOnLoad(&gameObject());
}

void PopupManager::update() {
    // A second manager that is still waiting to be destroyed must not take notices from the shared
    // queue.
    if (instance.get() != this) return;
    float now = eng::Time::time();
    // Strictly later: with a gap of 2, a notice shown at 12 sets 14, and a frame at exactly 14
    // still waits.
    if (!(now > nextTimeShowPopup)) return;
    // The notice is moved out and the lock released before the window is shown. `std::mutex` is
    // not recursive, so a notice posted from that work would block if the lock were still held.
    PopupData next;
    {
        NoticeQueue& q = notices();
        std::lock_guard lock(q.mutex);
        if (q.items.empty()) return;
        next = std::move(q.items.front());
        q.items.pop_front();
    }
    // Set before showing, so a notice whose window is missing still uses up its turn.
    nextTimeShowPopup = now + timeShowPopup;
    ShowPopupNow(next.typePopup, next.title, next.content, next.btn, next.autoClose);
}

void PopupManager::onDestroy() {
    // A duplicate's destruction must leave the first manager registered.
    if (instance.get() == this) instance = nullptr;
}

std::size_t PopupManager::queuedCount() {
    std::lock_guard lock(notices().mutex);
    return notices().items.size();
}

std::size_t PopupManager::droppedCount() {
    std::lock_guard lock(notices().mutex);
    return notices().dropped;
}

void PopupManager::clearQueue() {
    std::lock_guard lock(notices().mutex);
    notices().items.clear();
    notices().dropped = 0;
}
