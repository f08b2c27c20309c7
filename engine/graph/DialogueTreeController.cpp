/*
 * Plays a tree as a state machine: begin raises started and enters run, which passes through the
 * nodes that do not wait and returns at a line or choice. The request raised there carries a
 * callback that enters run again at the following node, until finish raises finished. token_ goes
 * up with every request, answer, pause, resume, start and finish, so a callback from an earlier
 * state is recognised as stale.
 */
#include "engine/graph/DialogueTreeController.h"

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/graph/ActionTask.h"
#include "engine/services/LocalizationService.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SettingsStore.h"

namespace eng {

void registerDialogueTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerComponent<DialogueTreeController>("DialogueTreeController");
}

void DialogueTreeController::start() {
    if (playOnStart) StartGraph();
}

void DialogueTreeController::onDisable() {
    // A stopped owner hears nothing: a dialogue on it ends (displays hide).
    if (running_) StopGraph();
}

// Loads at most once: after a failure loadTried_ makes later calls return false without reading or
// logging again. A tree given by setTree is accepted even then, as tree_ is tested first.
bool DialogueTreeController::ensureTree() {
    if (tree_) return true;
    if (loadTried_) return false;
    loadTried_ = true;
    std::string error;
    tree_ = DialogueTree::load(tree, &error);
    if (!tree_) Log::error("DialogueTreeController on '" + gameObject().name() + "': " + error);
    return tree_.has_value();
}

void DialogueTreeController::StartGraph() {
    if (!isActiveAndEnabled() || !ensureTree()) return;
    if (running_ && paused_) {
        paused_ = false;
        ++token_;
        run(current_);  // the line or choice that the pause cut is asked again
        return;
    }
    if (running_) return;  // already playing
    begin(tree_->start);
}

void DialogueTreeController::RestartGraph() {
    if (!isActiveAndEnabled() || !ensureTree()) return;
    // Listeners hear finished for the old run before started for the new one.
    if (running_) finish();
    begin(tree_->restart.empty() ? tree_->start : tree_->restart);
}

void DialogueTreeController::StopGraph() {
    if (running_) finish();
}

void DialogueTreeController::PauseGraph() {
    if (!running_ || paused_) return;
    paused_ = true;
    // Together with the new token this makes the open request's callback stale, so an answer given
    // while paused does nothing.
    waiting_ = false;
    ++token_;
    DialogueEvents::raisePaused(*this);
}

void DialogueTreeController::begin(const std::string& node) {
    running_ = true;
    paused_ = false;
    waiting_ = false;
    ++token_;
    current_ = node;
    // A listener of started may destroy this component or stop the dialogue, so both are tested
    // before the first node runs.
    Ref<DialogueTreeController> self(this);
    DialogueEvents::raiseStarted(*this);
    if (self && running_) run(node);
}

// The state is reset before the raise, so a listener may start the dialogue again from its
// callback.
void DialogueTreeController::finish() {
    running_ = false;
    paused_ = false;
    waiting_ = false;
    ++token_;
    current_.clear();
    DialogueEvents::raiseFinished(*this);
}

// Looks the scene object up by name for each request; if none is found, the transform stays unset.
DialogueActor DialogueTreeController::actorOf(const std::string& name) const {
    DialogueActor a;
    const DialogueActorData* d = tree_->actor(name);
    if (!d) return a;
    a.name = d->name;
    a.portrait = d->portrait;
    a.dialogueColor = d->color;
    if (!d->object.empty())
        if (GameObject* g = GameObject::find(d->object)) a.transform = &g->transform();
    return a;
}

// The id is taken by value because callers pass current_ or strings of the tree, and the loop
// changes both id and current_ as it goes.
void DialogueTreeController::run(std::string id) {
    Ref<DialogueTreeController> self(this);
    // Steps that do not wait follow each other here; a tree that loops without a line is cut off.
    for (int steps = 0; self && running_ && !paused_; ++steps) {
        // The count starts anew with each call of run, so it bounds the steps between two
        // requests; a checkFlag node whose edge leads back to itself ends here.
        if (steps > 10000) {
            Log::error(tree_->file + ": more than 10000 steps without a line or choice; the dialogue stops");
            finish();
            return;
        }
        current_ = id;
        const DialogueNode* n = id.empty() ? nullptr : tree_->node(id);
        if (!n || n->kind == DialogueNodeKind::End) {
            finish();
            return;
        }
        switch (n->kind) {
            case DialogueNodeKind::Say: {
                // Set before the raise, because a listener may call Continue at once, inside it.
                // run is then entered again and may go far ahead, which is why this call returns
                // right after the raise.
                waiting_ = true;
                unsigned token = ++token_;
                std::string next = n->next;
                SubtitlesRequestInfo info;
                info.actor = actorOf(n->actor);
                info.statement = {n->term, n->voice};
                info.Continue = [self, token, next] {
                    DialogueTreeController* c = self.get();
                    if (!c || c->token_ != token || !c->waiting_ || !c->running_) return;  // once per request
                    c->waiting_ = false;
                    ++c->token_;
                    c->run(next);
                };
                DialogueEvents::raiseSubtitles(info);
                return;
            }
            case DialogueNodeKind::Choice: {
                waiting_ = true;
                unsigned token = ++token_;
                MultipleChoiceRequestInfo info;
                info.actor = actorOf(n->actor);
                info.availableTime = n->availableTime;
                info.showLastStatement = n->showLastStatement;
                std::map<int, std::string> nextOf;
                for (const auto& o : n->options) {
                    // Option texts are handed over in the current language.
                    info.options.push_back({{LocalizationService::get().translateOrTerm(o.term), {}}, o.value});
                    nextOf.emplace(o.value, o.next);  // the first option of a value decides
                }
                info.SelectOption = [self, token, nextOf](int value) {
                    DialogueTreeController* c = self.get();
                    if (!c || c->token_ != token || !c->waiting_ || !c->running_) return;
                    auto it = nextOf.find(value);
                    // An unknown value leaves token_ and waiting_ as they are, so the request
                    // stays open: with values 1 and 2, a 3 is logged and a later 2 still works.
                    if (it == nextOf.end()) {
                        Log::warning("Dialogue: no option has the value " + std::to_string(value) + "; ignored");
                        return;
                    }
                    c->waiting_ = false;
                    ++c->token_;
                    c->run(it->second);
                };
                DialogueEvents::raiseMultipleChoice(info);
                return;
            }
            case DialogueNodeKind::CheckFlag:
                id = SaveFile::get().getBool(n->flag) ? n->onTrue : n->onFalse;
                break;
            case DialogueNodeKind::SetFlag:
                SaveFile::get().setBool(n->flag, n->value);
                SaveFile::get().save();  // the app saves only the settings store on quit
                id = n->next;
                break;
            case DialogueNodeKind::CheckInt:
                id = SettingsStore::get().getInt(n->key) >= n->atLeast ? n->onTrue : n->onFalse;
                break;
            case DialogueNodeKind::Event: {
                // Copied first, since a handler of the event may replace the tree or destroy this
                // component, and n would then dangle.
                std::string next = n->next;
                sendEvent(n->event);
                id = next;
                break;
            }
            case DialogueNodeKind::Action: {
                std::string ok = n->onTrue, failed = n->onFalse;
                auto task = makeActionTask(n->task, n->args);
                // A null task counts as failure.
                bool success = task && task->execute(*this);
                id = success ? ok : failed;
                break;
            }
            case DialogueNodeKind::End:
                break;
        }
    }
}

}  // namespace eng
