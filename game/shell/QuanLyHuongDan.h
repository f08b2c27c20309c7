#pragma once
// The tutorial manager: passes event names to the tutorial's graph owner and resets the tutorial.
// `instance` is the manager that woke last (unset once it is destroyed).
//
// - SendEvent(name): the message `name` (no argument, a receiver required) to the owner's object,
//   e.g. "RestartGraph" to replay the intro; nothing when `owner` is unset.
// - Reset(): deletes the save-file flags "TUTQuillet" and "TUTNhanThuong" and the profile keys
//   "playerName" and "avatarIndex", and saves both stores at once (the app saves only the settings
//   store on quit; a reset must not come back after a kill). The button says it clears the name
//   and the avatar too: `resetLabel` shows the term "Word_Reset_Tutorial" in the current language,
//   again after each language change.
#include <string>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/graph/GraphOwner.h"
#include "engine/ui/Text.h"

class QuanLyHuongDan : public eng::Component {
public:
    eng::Ref<eng::GraphOwner> owner;
    eng::Ref<eng::GameObject> canvas;  // kept for scene data
    eng::Ref<eng::Text> resetLabel;
    static inline eng::Ref<QuanLyHuongDan> instance;

    static void describe(eng::TypeBuilder<QuanLyHuongDan>& t) {
        t.field("owner", &QuanLyHuongDan::owner)
            .field("canvas", &QuanLyHuongDan::canvas)
            .field("resetLabel", &QuanLyHuongDan::resetLabel);
        t.handler("SendEvent", &QuanLyHuongDan::SendEvent)
            .handler("Reset", &QuanLyHuongDan::Reset)
            .handler("ResetdailyReward", &QuanLyHuongDan::ResetdailyReward);
    }

    void awake() override { instance = this; }
    void start() override;
    void onDestroy() override;

    void SendEvent(std::string_view eventName);
    void Reset();
    void Say(const std::string& actorName, const std::string& content);
    void ResetdailyReward() {}

    int saysHeard = 0;  // Say calls received (tests)

private:
    void showResetLabel();
    int languageListener_ = -1;
};
