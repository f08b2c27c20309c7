#pragma once
// Sender of the event relay's two hub events, for calls bound in scene data (a button's click):
// `SendEventToOwner` raises "SendEventToOwner" with `OwnerName` and `eventOwnerName`;
// `SendEventToObject` raises "SendEventToObject" with `eventObjectName`.
#include <string>

#include "engine/core/Core.h"

class SendEvent : public eng::Component {
public:
    std::string eventOwnerName;
    std::string OwnerName;
    std::string eventObjectName;

    static void describe(eng::TypeBuilder<SendEvent>& t);

    void SendEventToOwner();
    void SendEventToObject();
};
