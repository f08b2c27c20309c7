#pragma once
// Plays a dialogue tree (DialogueTree.h) on a graph owner. Messages without argument:
// "StartGraph" (from the tree's start; resumes a paused dialogue where it stood), "RestartGraph"
// (stops what runs and begins at the tree's "restart" node, else its start), "StopGraph" (ends it,
// raising finished), "PauseGraph" (raises paused; the current line is asked again on resume).
// Graph events of the tree go through GraphOwner::sendEvent, so scene data can bind them.
//
//   {"type": "DialogueTreeController", "tree": "TUTQuillet", "playOnStart": true}
//
// The tree is read when the component starts (or at the first StartGraph); a tree that does not
// load logs its error (file and node) and the controller plays nothing.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/graph/DialogueEvents.h"
#include "engine/graph/DialogueTree.h"
#include "engine/graph/GraphOwner.h"

namespace eng {

class DialogueTreeController : public GraphOwner {
public:
    std::string tree;
    bool playOnStart = false;

    static void describe(TypeBuilder<DialogueTreeController>& t) {
        t.base<GraphOwner>();
        t.field("tree", &DialogueTreeController::tree).field("playOnStart", &DialogueTreeController::playOnStart);
        t.handler("StartGraph", &DialogueTreeController::StartGraph)
            .handler("RestartGraph", &DialogueTreeController::RestartGraph)
            .handler("StopGraph", &DialogueTreeController::StopGraph)
            .handler("PauseGraph", &DialogueTreeController::PauseGraph);
    }

    void start() override;
    void onDisable() override;

    void StartGraph();
    void RestartGraph();
    void StopGraph();
    void PauseGraph();

    bool isRunning() const { return running_; }
    bool isPaused() const { return paused_; }
    const std::string& currentNode() const { return current_; }
    const DialogueTree* loadedTree() const { return tree_ ? &*tree_ : nullptr; }
    // Uses this tree instead of reading `tree` (tests, tools).
    void setTree(DialogueTree t) { tree_ = std::move(t); }

private:
    bool ensureTree();
    void begin(const std::string& node);
    void run(std::string node);
    void finish();
    DialogueActor actorOf(const std::string& name) const;

    std::optional<DialogueTree> tree_;
    bool loadTried_ = false;
    bool running_ = false;
    bool paused_ = false;
    bool waiting_ = false;
    int depth_ = 0;
    unsigned token_ = 0;
    std::string current_;
};

// Names DialogueTreeController for scenes (GraphOwner itself comes with registerFxTypes).
void registerDialogueTypes();

}  // namespace eng
