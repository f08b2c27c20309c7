#pragma once
// The scene's event relay. It answers two hub events:
// - "SendEventToOwner" (owner object name, event name): logs "SendEventToOwner: <event>" and sends
//   the event to the graph owner found under that object name when the relay started (the first
//   owner of a name wins; an owner destroyed since counts as absent);
// - "SendEventToObject" (name): invokes the `Event` of the first entry of `EventObjects` whose
//   `EventNames` contains the name (exact characters; the empty name matches the first entry).
// At start it logs "EventManager: <name>" for every active graph owner it finds. Owners that
// appear later are not reachable. Its subscriptions end with it.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/shared/eventObjectType.h"

namespace eng {
class GraphOwner;
}

class EventManager : public eng::Component {
public:
    std::map<std::string, eng::Ref<eng::GraphOwner>> owners;
    std::vector<eventObjectType> EventObjects;

    static void describe(eng::TypeBuilder<EventManager>& t);

    void SendEventToOwner(const std::string& ownerName, const std::string& eventName);
    void SendEventToObject(const std::string& name);

    void start() override;
    void onDestroy() override;
};
