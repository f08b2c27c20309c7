#pragma once
// Dialogue trees: the data that DialogueTreeController plays, read from assets/dialogue/<name>.json.
//
//   {"actors": [{"name": "Quillet", "portrait": "dialogue/quillet", "color": "#FFE9A8", "object": "Guide"}],
//    "start": "check", "restart": "hello",
//    "nodes": [
//      {"id": "check", "type": "checkFlag", "flag": "TUTQuillet", "true": "end", "false": "hello"},
//      {"id": "hello", "type": "say", "actor": "Quillet", "term": "TUT_Hello", "voice": "sound/hello", "next": "ask"},
//      {"id": "ask", "type": "choice", "actor": "Quillet", "availableTime": 0, "showLastStatement": true,
//       "options": [{"term": "TUT_Yes", "value": 1, "next": "done"}, {"term": "TUT_No", "value": 2, "next": "done"}]},
//      {"id": "done", "type": "setFlag", "flag": "TUTQuillet", "value": true, "next": "end"},
//      {"id": "tell", "type": "event", "event": "introDone", "next": "end"},
//      {"id": "act", "type": "action", "task": "Say", "args": {"actorName": "Quillet", "content": "hi"},
//       "success": "end", "failure": "end"},
//      {"id": "won", "type": "checkInt", "key": "levelPassed", "atLeast": 1, "true": "act", "false": "end"},
//      {"id": "end", "type": "end"}]}
//
// - Actors: a display name, a portrait sprite (optional), the dialogue colour and the name of a scene
//   object (optional) that may carry the actor's audio source.
// - say: a statement of an actor: a localisation term and an optional voice clip.
// - choice: ordered options (a term and an integer value each; at least one), an available time in
//   seconds (0 or less: no limit) and whether the last statement stays shown.
// - checkFlag / setFlag: a flag of the save file (a set saves the file at once); checkInt: an integer
//   of the settings store against a lower bound.
// - event: a graph event, sent to the owner (GraphOwner::sendEvent).
// - action: an action task of a registered type (ActionTask.h) with text arguments; its success and
//   failure edges.
// - A missing "next" (or edge) ends the dialogue, as an "end" node does.
//
// Loading checks everything and names the file and the node in each error: unknown keys or kinds,
// repeated ids, edges to missing nodes, unknown actors, choices without options, unregistered action
// types. It also warns (the tree still loads) about lines that end in a control code other than
// "/<" seconds ">" in any language (their delay reads as -1 and what follows the '/' is cut) and
// about delays above 60 seconds, which nothing can cut short.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

struct DialogueActorData {
    std::string name;
    std::string portrait;
    Color color = Color::white();
    std::string object;
};

enum class DialogueNodeKind { Say, Choice, CheckFlag, SetFlag, CheckInt, Event, Action, End };

struct DialogueOptionData {
    std::string term;
    int value = 0;
    std::string next;
};

struct DialogueNode {
    std::string id;
    DialogueNodeKind kind = DialogueNodeKind::End;
    std::string actor, term, voice;            // say, choice (actor)
    std::vector<DialogueOptionData> options;   // choice
    float availableTime = 0;
    bool showLastStatement = false;
    std::string flag;                          // checkFlag, setFlag
    bool value = true;                         // setFlag
    std::string key;                           // checkInt
    int atLeast = 0;
    std::string event;                         // event
    std::string task;                          // action
    std::map<std::string, std::string> args;
    std::string next;                          // say, setFlag, event
    std::string onTrue, onFalse;               // checkFlag, checkInt ("true"/"false"); action (success/failure)
};

struct DialogueTree {
    std::string name;
    std::string file;
    std::vector<DialogueActorData> actors;
    std::vector<DialogueNode> nodes;
    std::string start;
    std::string restart;  // where RestartGraph begins; the start node when empty

    const DialogueNode* node(std::string_view id) const;
    const DialogueActorData* actor(std::string_view name) const;

    // assets/dialogue/<name>.json. Nothing (with `error` set) when the file is missing or wrong.
    static std::optional<DialogueTree> load(std::string_view name, std::string* error = nullptr);
    static std::optional<DialogueTree> parse(std::string_view json, std::string file, std::string* error = nullptr);
};

// The rule of a line's trailing control code: from the last '/' to the end; "/<" number ">" gives
// the number, anything else -1. Nothing when the line holds no '/'.
std::optional<float> dialogueControlDelay(std::string_view line);

}  // namespace eng
