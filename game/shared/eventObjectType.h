#pragma once
// One entry of the event relay's EventObjects: the names it answers to (a name matches when it is a
// part of `EventNames`) and the calls it runs.
#include <string>

#include "engine/core/Core.h"

struct eventObjectType {
    std::string EventNames;
    eng::CallList Event;

    static void describe(eng::RecordBuilder<eventObjectType>& r) {
        r.field("EventNames", &eventObjectType::EventNames).field("Event", &eventObjectType::Event);
    }
};
