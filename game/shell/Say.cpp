/*
 * Hands a dialogue line to the current tutorial manager and registers the factory that builds this
 * task from its arguments.
 */
#include "game/shell/Say.h"

#include "game/shell/QuanLyHuongDan.h"

bool Say::execute(eng::DialogueTreeController&) {
    if (QuanLyHuongDan* m = QuanLyHuongDan::instance.get()) {
        m->Say(actorName, content);
        return false;
    }
    return true;
}

void Say::registerTask() {
    eng::registerActionTask("Say", [](const eng::ActionTaskArgs& args) {
        auto t = std::make_unique<Say>();
        // An argument that is not given leaves its string empty.
        if (auto it = args.find("actorName"); it != args.end()) t->actorName = it->second;
        if (auto it = args.find("content"); it != args.end()) t->content = it->second;
        return t;
    });
}
