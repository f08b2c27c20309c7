/*
 * Holds one process-wide list of listener pointers, which it does not own, and calls them for each
 * dialogue event. The raise methods share one helper, which supplies the order of calls, the check
 * that a listener is still subscribed and the logging of exceptions.
 */
#include "engine/graph/DialogueEvents.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

namespace {
std::vector<DialogueListener*>& listeners() {
    static std::vector<DialogueListener*> l;
    return l;
}

template <class F>
void raise(const char* what, F&& call) {
    // Callbacks may subscribe or unsubscribe, which can invalidate iterators into the live list,
    // so a copy is walked; a listener added meanwhile is not reached by this raise.
    std::vector<DialogueListener*> snapshot = listeners();
    for (DialogueListener* l : snapshot) {
        if (!DialogueEvents::subscribed(l)) continue;  // removed by an earlier listener
        // A std::exception from one listener is logged, and the rest are still called.
        try {
            call(*l);
        } catch (const std::exception& e) {
            Log::error(std::string("Dialogue: a listener of ") + what + " threw: " + e.what());
        }
    }
}
}  // namespace

// Takes the pointer off the list, so later raises do not call a destroyed listener.
DialogueListener::~DialogueListener() { DialogueEvents::unsubscribe(this); }

void DialogueEvents::subscribe(DialogueListener* l) {
    if (l && !subscribed(l)) listeners().push_back(l);
}
void DialogueEvents::unsubscribe(DialogueListener* l) {
    auto& v = listeners();
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}
bool DialogueEvents::subscribed(const DialogueListener* l) {
    auto& v = listeners();
    return std::find(v.begin(), v.end(), l) != v.end();
}
std::size_t DialogueEvents::listenerCount() { return listeners().size(); }

void DialogueEvents::raiseStarted(DialogueTreeController& c) {
    raise("started", [&](DialogueListener& l) { l.OnDialogueStarted(c); });
}
void DialogueEvents::raisePaused(DialogueTreeController& c) {
    raise("paused", [&](DialogueListener& l) { l.OnDialoguePaused(c); });
}
void DialogueEvents::raiseFinished(DialogueTreeController& c) {
    raise("finished", [&](DialogueListener& l) { l.OnDialogueFinished(c); });
}
void DialogueEvents::raiseSubtitles(const SubtitlesRequestInfo& info) {
    raise("subtitles", [&](DialogueListener& l) { l.OnSubtitlesRequest(info); });
}
void DialogueEvents::raiseMultipleChoice(const MultipleChoiceRequestInfo& info) {
    raise("multiple choice", [&](DialogueListener& l) { l.OnMultipleChoiceRequest(info); });
}

}  // namespace eng
