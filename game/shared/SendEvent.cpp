/*
 * Forwards parameterless calls to the event hub, taking the arguments from the component's fields.
 */
#include "game/shared/SendEvent.h"

#include "engine/services/EventHub.h"

void SendEvent::describe(eng::TypeBuilder<SendEvent>& t) {
    t.field("eventOwnerName", &SendEvent::eventOwnerName)
        .field("OwnerName", &SendEvent::OwnerName)
        .field("eventObjectName", &SendEvent::eventObjectName);
    // Bindings find the method by this string, so it must stay as it is when the method is
    // renamed.
    t.handler("SendEventToOwner", &SendEvent::SendEventToOwner);
    t.handler("SendEventToObject", &SendEvent::SendEventToObject);
}

// The owner goes first and the event second; both are strings, so a swap would still compile.
void SendEvent::SendEventToOwner() { eng::EventHub::get().raise("SendEventToOwner", OwnerName, eventOwnerName); }

void SendEvent::SendEventToObject() { eng::EventHub::get().raise("SendEventToObject", eventObjectName); }
