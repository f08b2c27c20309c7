#pragma once
// The scene's hub of named feedback players.
//
// At start the hub registers each player of `FeedbackPlayers` under its object's name (a later
// player with the same name replaces the earlier one; an empty slot is skipped with a warning) and
// listens to the hub events "FeedBackManager" (name) and "FeedBackManagerInt" (name, value). It
// becomes `instance` when there is no live one; with `_DontDestroyOnLoad` that first hub also
// survives scene loads. A later hub that starts while the first lives does not replace it, yet
// handles the events with its own registry. `instance` reads as empty once its hub is destroyed,
// and the next hub to start takes its place.
//
// A name that is not registered logs "    <name> not found" (four blanks ahead of the name) and
// plays nothing; a registered player that has been destroyed since is skipped silently.
//
// Code that plays without holding a hub calls `TryPlayFeedback` / `TryPlayFeedbackInt`, which log
// and do nothing when there is no live `instance`.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace eng {
class FeedbackPlayer;
}

class FeedBackManager : public eng::Component {
public:
    std::map<std::string, eng::Ref<eng::FeedbackPlayer>> feedBacks;
    std::vector<eng::Ref<eng::FeedbackPlayer>> FeedbackPlayers;
    static inline eng::Ref<FeedBackManager> instance;
    bool _DontDestroyOnLoad = false;

    static void describe(eng::TypeBuilder<FeedBackManager>& t);

    // At the player's own position, intensity 1.
    void PlayFeedback(const std::string& feedBackName);
    // At the position of the player's object, intensity `value`.
    void PlayFeedbackInt(const std::string& feedBackName, std::int32_t value);
    void runFeedback(const std::string& feedBackName, std::int32_t value) { PlayFeedbackInt(feedBackName, value); }

    static void TryPlayFeedback(const std::string& feedBackName);
    static void TryPlayFeedbackInt(const std::string& feedBackName, std::int32_t value);

    void start() override;
    void onDestroy() override;

private:
    eng::FeedbackPlayer* lookup(const std::string& feedBackName);
};
