/*
 * Turns a feedback name into a call on a registered player. The list from the scene is indexed by
 * object name at start, and both hub events and the static entry points end in the same lookup,
 * with or without an intensity value.
 */
#include "game/shared/FeedBackManager.h"

#include "engine/base/Log.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/services/EventHub.h"

void FeedBackManager::describe(eng::TypeBuilder<FeedBackManager>& t) {
    t.field("FeedbackPlayers", &FeedBackManager::FeedbackPlayers)
        .field("_DontDestroyOnLoad", &FeedBackManager::_DontDestroyOnLoad);
    t.handler("PlayFeedback", &FeedBackManager::PlayFeedback);
}

void FeedBackManager::start() {
    // Only the hub that claims the free `instance` is kept across scene loads; a later one stays
    // tied to its scene even with the flag set.
    if (!instance) {
        instance = this;
        if (_DontDestroyOnLoad) eng::dontDestroyOnLoad(gameObject());
    }
    for (std::size_t i = 0; i < FeedbackPlayers.size(); ++i) {
        eng::FeedbackPlayer* player = FeedbackPlayers[i].get();
        if (!player) {
            eng::Log::warning("FeedBackManager: slot " + std::to_string(i) + " of FeedbackPlayers is empty");
            continue;
        }
        feedBacks[player->gameObject().name()] = player;
    }
    auto& hub = eng::EventHub::get();
    // Each started hub subscribes, not just `instance`. If two hubs know the same name, one raised
    // event plays it in both.
    hub.addListener("FeedBackManager", this, &FeedBackManager::PlayFeedback);
    hub.addListener("FeedBackManagerInt", this, &FeedBackManager::PlayFeedbackInt);
}

void FeedBackManager::onDestroy() { eng::EventHub::get().removeAllFor(this); }

// Null has two causes, an unknown name (logged) or a player destroyed since registration (silent).
// Callers need only the one null test.
eng::FeedbackPlayer* FeedBackManager::lookup(const std::string& feedBackName) {
    auto it = feedBacks.find(feedBackName);
    if (it == feedBacks.end()) {
        eng::Log::info("    " + feedBackName + " not found");
        return nullptr;
    }
    return it->second.get();
}

void FeedBackManager::PlayFeedback(const std::string& feedBackName) {
    if (eng::FeedbackPlayer* player = lookup(feedBackName)) player->play();
}

void FeedBackManager::PlayFeedbackInt(const std::string& feedBackName, std::int32_t value) {
    if (eng::FeedbackPlayer* player = lookup(feedBackName))
        player->play(player->transform().position(), static_cast<float>(value));
}

// This calls `instance` directly instead of raising the hub event, so other live hubs do not
// react, and a name known only to them is reported as not found.
void FeedBackManager::TryPlayFeedback(const std::string& feedBackName) {
    if (FeedBackManager* hub = instance.get())
        hub->PlayFeedback(feedBackName);
    else
        eng::Log::warning("FeedBackManager: no feedback hub is running; " + feedBackName + " not played");
}

void FeedBackManager::TryPlayFeedbackInt(const std::string& feedBackName, std::int32_t value) {
    if (FeedBackManager* hub = instance.get())
        hub->PlayFeedbackInt(feedBackName, value);
    else
        eng::Log::warning("FeedBackManager: no feedback hub is running; " + feedBackName + " not played");
}
