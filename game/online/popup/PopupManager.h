#pragma once
// The popup service: four windows, one per kind, on a canvas that survives scene loads.
//
// - `ShowPopup(kind, title, content, button, autoClose)` is the entry for every caller. Kind 2 is
//   a notice: it joins a process-wide queue under a lock of its own (safe from any thread, the
//   chat's socket threads included; no manager is read there) and is shown by the manager's frame
//   step, one at a time and more than `timeShowPopup` seconds of game time apart. Kinds 1, 3 and
//   4 are shown at once (main thread only). Other kinds do nothing.
// - The queue holds at most `kMaxQueued` (20) notices; a further one drops the oldest, and the
//   drops are counted in the log.
// - One manager: the first that wakes becomes `instance` and survives scene loads; a later copy
//   (the same prefab in the next scene) destroys its own object when it wakes.
// - A request with no manager in the process, or for a kind whose window is missing, is dropped
//   with one log line (once per cause).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/online/popup/Popup.h"
#include "game/online/popup/PopupData.h"

class PopupManager : public eng::Component {
public:
    static constexpr std::size_t kMaxQueued = 20;

    static inline eng::Ref<PopupManager> instance;

    std::vector<eng::Ref<Popup>> popups;
    float timeShowPopup = 2.0f;

    static void describe(eng::TypeBuilder<PopupManager>& t) {
        t.field("popups", &PopupManager::popups).field("timeShowPopup", &PopupManager::timeShowPopup);
    }

    static void ShowPopup(std::int32_t typePopup, const std::string& title, const std::string& content,
                          const std::string& btn, bool autoClose);
    void ShowPopupNow(std::int32_t type, const std::string& title, const std::string& content,
                      const std::string& btn, bool autoClose);

    void awake() override;
    void update() override;
    void onDestroy() override;

    float nextShowTime() const { return nextTimeShowPopup; }

    // The queued notices (tests), and clearing them (Engine::reset does it too).
    static std::size_t queuedCount();
    static std::size_t droppedCount();
    static void clearQueue();

private:
    float nextTimeShowPopup = 0;
};
