// Event relay: graph owners by object name, the entries' substring matching, and the relay's end.
#include "SharedTestSupport.h"
#include "engine/fx/FxTypes.h"
#include "engine/graph/GraphOwner.h"
#include "game/shared/EventManager.h"
#include "game/shared/SendEvent.h"

using namespace eng;

namespace {

// Checks how named events travel from a sender through the event hub to a relay, which passes them
// to a graph owner or to one of its own entries. The relay collects graph owners by object name
// when it starts, so the tests set up the objects first and then run a frame. Entries are tried in
// order and the first whose text contains the sent name runs. When its scene goes, the relay must
// stop listening.
class RelayTest : public sharedtest::SharedTest {
protected:
    void SetUp() override {
        SharedTest::SetUp();
        registerFxTypes();
    }
};

// The listener keeps the raw counter pointer, so the counter must outlive any event raised on the
// owner.
GraphOwner* owner(const char* name, int* counter, const std::string& event = "open") {
    auto* o = GameObject::create(name).addComponent<GraphOwner>();
    o->on(event).addListener([counter] { ++*counter; });
    return o;
}

TEST_F(RelayTest, EventsReachTheFirstOwnerOfANameFoundAtStart) {
    int door1 = 0, door2 = 0, lamp = 0, late = 0;
    owner("Door", &door1);
    owner("Door", &door2);
    GraphOwner* lampOwner = owner("Lamp", &lamp);
    auto* relay = GameObject::create("Relay").addComponent<EventManager>();
    auto* sender = GameObject::create("Button").addComponent<SendEvent>();
    sender->OwnerName = "Door";
    sender->eventOwnerName = "open";
    Engine::runFrame(0);
    // Created after the relay has collected its owners, so this one stays unknown to it.
    owner("Window", &late);
    // The relay logs each owner it meets, including the second Door, although only the first can
    // be reached by name.
    EXPECT_EQ(Log::count("EventManager: Door"), 2u);
    EXPECT_EQ(Log::count("EventManager: Lamp"), 1u);

    sender->SendEventToOwner();
    EXPECT_EQ(door1, 1);
    EXPECT_EQ(door2, 0);
    EXPECT_EQ(Log::count("SendEventToOwner: open"), 1u);
    relay->SendEventToOwner("Window", "open");
    EXPECT_EQ(late, 0) << "owners that appear later are not reachable";
    // The line is written for each request, even when no owner has that name.
    EXPECT_EQ(Log::count("SendEventToOwner: open"), 2u);

    destroy(lampOwner->gameObject());
    Engine::runFrame(0);
    // Raised through the hub so that the relay has to deal with an owner it registered and that
    // has since died.
    EventHub::get().raise("SendEventToOwner", std::string("Lamp"), std::string("open"));
    EXPECT_EQ(lamp, 0) << "a destroyed owner counts as absent";
}

TEST_F(RelayTest, ObjectEventsRunTheFirstEntryThatContainsTheName) {
    auto* relay = GameObject::create("Relay").addComponent<EventManager>();
    int hits[3] = {0, 0, 0};
    relay->EventObjects.resize(3);
    // This text also contains "Door", so it hides the next entry, whose text is exactly that.
    relay->EventObjects[0].EventNames = "OpenDoorNow";
    relay->EventObjects[1].EventNames = "Door";
    relay->EventObjects[2].EventNames = "Lamp,Fan";
    // The index is captured by value because the loop changes it; the counters are captured by
    // reference so that the test sees them.
    for (int i = 0; i < 3; ++i) relay->EventObjects[i].Event.addListener([&hits, i] { ++hits[i]; });
    Engine::runFrame(0);
    struct Case {
        // The sent name is looked for inside the entry text, not the other way round, so
        // "DoorNow!" matches nothing. Case matters, and an empty name is part of any text and so
        // picks entry 0.
        const char* name;
        int entry;  // -1: none
    } cases[] = {{"Door", 0}, {"OpenDoorNow", 0}, {"", 0}, {"Fan", 2}, {"Lamp,Fan", 2},
                 {"door", -1}, {"Window", -1}, {"DoorNow!", -1}};
    for (const Case& c : cases) {
        // The counters run on through all cases, so only the change made by this event is
        // compared.
        int before[3] = {hits[0], hits[1], hits[2]};
        EventHub::get().raise("SendEventToObject", std::string(c.name));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(hits[i] - before[i], i == c.entry ? 1 : 0) << c.name << " entry " << i;
    }
}

TEST_F(RelayTest, SceneDataBindsTheSenderAndTheRelayEndsWithItsScene) {
    const char* json = R"({"objects": [
      {"name": "Scores", "components": [{"type": "GraphOwner"}]},
      {"name": "Relay", "components": [{"type": "EventManager", "EventObjects": [
        {"EventNames": "showScores", "Event": [{"target": {"ref": "/Scores"}, "method": "SendEvent", "arg": "refresh"}]}]}]},
      {"name": "Button", "components": [{"type": "SendEvent", "eventObjectName": "show",
        "OwnerName": "Scores", "eventOwnerName": "refresh"}]}]})";
    ASSERT_TRUE(SceneManager::loadSceneFromJson(json, "Menu"));
    int refreshed = 0;
    GameObject::find("Scores")->getComponent<GraphOwner>()->on("refresh").addListener([&] { ++refreshed; });
    Engine::runFrame(0);
    auto* sender = GameObject::find("Button")->getComponent<SendEvent>();
    // The sender asks for "show", which is part of "showScores"; that entry then sends "refresh"
    // to the graph.
    sender->sendMessage("SendEventToObject");
    EXPECT_EQ(refreshed, 1) << "entry matched by a part of its names, its call reached the graph";
    sender->sendMessage("SendEventToOwner");
    EXPECT_EQ(refreshed, 2);

    ASSERT_TRUE(SceneManager::loadSceneFromJson(R"({"objects": []})", "Empty"));
    // Clearing the log after the load leaves only lines caused by the two events below.
    Log::clear();
    EventHub::get().raise("SendEventToOwner", std::string("Scores"), std::string("refresh"));
    EventHub::get().raise("SendEventToObject", std::string("show"));
    // No listeners left means that the relay unsubscribed when its scene was unloaded.
    EXPECT_EQ(EventHub::get().listenerCount("SendEventToOwner"), 0u);
    // A live relay logs every owner request, so the missing line shows that none handled it.
    EXPECT_FALSE(Log::containsPart("SendEventToOwner:"));
}

}  // namespace
