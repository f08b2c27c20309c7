#pragma once
// The dialogue trees' action task "Say" (args "actorName", "content"): reports to the tutorial
// manager and fails while one exists; succeeds when there is none.
#include <string>

#include "engine/graph/ActionTask.h"

class Say : public eng::ActionTask {
public:
    std::string actorName;
    std::string content;

    bool execute(eng::DialogueTreeController& owner) override;
    static void registerTask();
};
