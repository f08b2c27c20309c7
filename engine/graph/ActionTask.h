#pragma once
// Action tasks of dialogue trees: small operations that a tree runs by type name, each ending in
// success or failure (the tree follows the matching edge). The game registers its own types
// ("Say"); a tree naming an unregistered type does not load.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class DialogueTreeController;

class ActionTask {
public:
    virtual ~ActionTask() = default;
    // True: success; false: failure.
    virtual bool execute(DialogueTreeController& owner) = 0;
};

using ActionTaskArgs = std::map<std::string, std::string>;
using ActionTaskFactory = std::function<std::unique_ptr<ActionTask>(const ActionTaskArgs& args)>;

void registerActionTask(std::string type, ActionTaskFactory factory);
bool actionTaskRegistered(std::string_view type);
// A new task of that type, or null when the type is unknown.
std::unique_ptr<ActionTask> makeActionTask(std::string_view type, const ActionTaskArgs& args);

}  // namespace eng
