/*
 * Builds a name-to-owner table once at start and then passes hub events on, either to a graph
 * owner through that table or to a configured entry of `EventObjects`.
 */
#include "game/shared/EventManager.h"

#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/services/EventHub.h"

void EventManager::describe(eng::TypeBuilder<EventManager>& t) {
    t.field("EventObjects", &EventManager::EventObjects);
    t.handler("SendEventToObject", &EventManager::SendEventToObject);
}

void EventManager::start() {
    for (eng::GraphOwner* owner : eng::GraphOwner::findAllActive()) {
        const std::string& name = owner->gameObject().name();
        eng::Log::info("EventManager: " + name);
        // `try_emplace` leaves an existing entry alone, so two owners called "Door" are both
        // logged but only the first found is stored.
        owners.try_emplace(name, owner);
    }
    auto& hub = eng::EventHub::get();
    hub.addListener("SendEventToOwner", this, &EventManager::SendEventToOwner);
    hub.addListener("SendEventToObject", this, &EventManager::SendEventToObject);
}

// The hub was given `this`, so the subscriptions must go before the object does.
void EventManager::onDestroy() { eng::EventHub::get().removeAllFor(this); }

void EventManager::SendEventToOwner(const std::string& ownerName, const std::string& eventName) {
    eng::Log::info("SendEventToOwner: " + eventName);
    auto it = owners.find(ownerName);
    if (it == owners.end()) return;
    // The table entry outlives its owner; the reference then yields null and the event is dropped.
    if (eng::GraphOwner* owner = it->second.get()) owner->sendEvent(eventName);
}

void EventManager::SendEventToObject(const std::string& name) {
    for (eventObjectType& entry : EventObjects) {
        // This is a substring test, so entry order matters: "Dead" stops at an earlier entry
        // holding "EnemyDead".
        if (entry.EventNames.find(name) != std::string::npos) {
            entry.Event.invoke();
            return;
        }
    }
}
