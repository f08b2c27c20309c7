#pragma once
// The process-wide dialogue events that DialogueTreeController raises and displays listen to:
// started, paused, finished, subtitles requests and multiple-choice requests.
//
// A request's callback works once: the first Continue (or SelectOption) moves the dialogue on, and
// any later call, or a call after the dialogue was paused, stopped or restarted, is ignored. So a
// second display, a second finger or a click in the timeout's frame cannot advance it twice.
// Listeners are called in subscription order; one removed during a raise is not called after its
// removal.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.h"

namespace eng {

class DialogueTreeController;

struct DialogueActor {
    std::string name;
    std::string portrait;  // sprite name; empty: none
    Color dialogueColor = Color::white();
    Ref<Transform> transform;  // may be unset
};

struct DialogueStatement {
    std::string text;   // a localisation term
    std::string audio;  // a voice clip name; empty: none
};

struct SubtitlesRequestInfo {
    DialogueActor actor;
    DialogueStatement statement;
    std::function<void()> Continue;
};

struct MultipleChoiceRequestInfo {
    DialogueActor actor;
    std::vector<std::pair<DialogueStatement, int>> options;  // in order
    float availableTime = 0;
    bool showLastStatement = false;
    std::function<void(int)> SelectOption;
};

class DialogueListener {
public:
    virtual ~DialogueListener();
    virtual void OnDialogueStarted(DialogueTreeController&) {}
    virtual void OnDialoguePaused(DialogueTreeController&) {}
    virtual void OnDialogueFinished(DialogueTreeController&) {}
    virtual void OnSubtitlesRequest(const SubtitlesRequestInfo&) {}
    virtual void OnMultipleChoiceRequest(const MultipleChoiceRequestInfo&) {}
};

class DialogueEvents {
public:
    static void subscribe(DialogueListener* l);    // a second subscribe of the same listener is ignored
    static void unsubscribe(DialogueListener* l);
    static bool subscribed(const DialogueListener* l);
    static std::size_t listenerCount();

    static void raiseStarted(DialogueTreeController& c);
    static void raisePaused(DialogueTreeController& c);
    static void raiseFinished(DialogueTreeController& c);
    static void raiseSubtitles(const SubtitlesRequestInfo& info);
    static void raiseMultipleChoice(const MultipleChoiceRequestInfo& info);
};

}  // namespace eng
