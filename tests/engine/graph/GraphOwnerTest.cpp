// Graph owners: bound calls run by event name, unknown names do nothing, subclasses hear every
// event, lookup of active owners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FxTypes.h"
#include "engine/graph/GraphOwner.h"

using namespace eng;

namespace {

// One log shared by every Door, so a test can check the order of calls across objects. The tests
// clear it between steps, because each comparison is against the whole list.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

class Door : public Component {
public:
    void open() { calls().push_back(gameObject().name() + ".open"); }
    void setCount(std::int32_t n) { calls().push_back(gameObject().name() + ".setCount(" + std::to_string(n) + ")"); }
    // The entry is written first because destroying the object destroys this component too; no
    // member may be touched after that call.
    void vanish() {
        calls().push_back(gameObject().name() + ".vanish");
        destroyImmediate(gameObject());
    }
    static void describe(TypeBuilder<Door>& t) {
        // These strings are what "method" in the scene names. The argument 3 in the scene reaches
        // setCount as its integer parameter.
        t.handler("open", &Door::open).handler("setCount", &Door::setCount).handler("vanish", &Door::vanish);
    }
};

// What a graph runtime, the tutorial or the dialogue would do: build on the owner.
class TutorialOwner : public GraphOwner {
public:
    std::vector<std::string> heard;
    // Takes over what GraphOwner describes, so the "events" and "bindings" in the scene can be set
    // on the subclass as well.
    static void describe(TypeBuilder<TutorialOwner>& t) { t.base<GraphOwner>(); }

protected:
    // Copies the name into a string, since the view may not outlive the call.
    void onGraphEvent(std::string_view name) override { heard.emplace_back(name); }
};

class GraphOwnerTest : public ::testing::Test {
protected:
    // The types have to be registered before a scene names them. The log is cleared after the
    // reset, so anything logged by the setup does not count in the checks for warnings.
    void SetUp() override {
        registerFxTypes();
        registerComponent<Door>("Door");
        registerComponent<TutorialOwner>("TutorialOwner");
        Engine::reset();
        Log::clear();
        calls().clear();
    }
    void TearDown() override { Engine::reset(); }
};

// The event "open" stands both in the map and in the bindings, with a different target in each,
// which makes the order of the two visible. Tutorial also carries a Door, so that one of its own
// events can destroy it. A target may name a component, as for "count", or just the object.
const char* kScene = R"({"objects": [
    {"name": "door", "components": [{"type": "Door"}]},
    {"name": "gate", "components": [{"type": "Door"}]},
    {"name": "Tutorial", "components": [{"type": "Door"}, {"type": "TutorialOwner",
        "events": {
            "open": [{"target": {"ref": "/door"}, "method": "open"}],
            "count": [{"target": {"ref": "/gate", "component": "Door"}, "method": "setCount", "arg": 3}]},
        "bindings": [
            {"event": "open", "calls": [{"target": {"ref": "/gate"}, "method": "open"}]},
            {"event": "vanish", "calls": [{"target": {"ref": "/Tutorial"}, "method": "vanish"},
                                          {"target": {"ref": "/door"}, "method": "open"}]}]}]},
    {"name": "hidden", "active": false, "components": [{"type": "GraphOwner"}]},
    {"name": "second", "components": [{"type": "GraphOwner"}]}]})";

}  // namespace

TEST_F(GraphOwnerTest, RunsTheCallsBoundToAnEventAndIgnoresUnknownNames) {
    LoadResult r = SceneManager::loadSceneFromJson(kScene);
    ASSERT_TRUE(r.ok) << r.error;
    auto* owner = GameObject::find("Tutorial")->getComponent<TutorialOwner>();

    EXPECT_TRUE(owner->sendEvent("open"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"door.open", "gate.open"})) << "the map's list, then the bindings";
    calls().clear();
    // Reaches the owner by handler name with the event name as a string argument, the way a caller
    // without the C++ type would do it.
    EXPECT_TRUE(sendMessage(owner->gameObject(), "SendEvent", "count"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"gate.setCount(3)"}));
    calls().clear();
    EXPECT_FALSE(owner->sendEvent("nothingBound"));
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(Log::linesAtLeast(LogLevel::Warning).empty());
    // The subclass hook hears "nothingBound" as well, although sendEvent returned false for it:
    // the result tells whether something was bound, not whether the event was heard.
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"open", "count", "nothingBound"}));

    // Code listeners on an event; a disabled owner hears nothing.
    int heard = 0;
    owner->on("count").addListener([&] { ++heard; });
    owner->sendEvent("count");
    EXPECT_EQ(heard, 1);
    owner->setEnabled(false);
    // The event still has calls and a listener bound, so the false result comes from the disabled
    // state alone.
    EXPECT_FALSE(owner->sendEvent("count"));
    EXPECT_EQ(heard, 1);
}

TEST_F(GraphOwnerTest, ACallThatDestroysTheOwnerEndsTheEventSafely) {
    ASSERT_TRUE(SceneManager::loadSceneFromJson(kScene).ok);
    auto* owner = GameObject::find("Tutorial")->getComponent<TutorialOwner>();
    // The owner pointer dangles once this returns, so the checks go by object name and by the call
    // log.
    owner->sendEvent("vanish");
    EXPECT_EQ(GameObject::find("Tutorial"), nullptr);
    // The rest of that list still runs (a call list runs its entries through), nothing after it.
    EXPECT_EQ(calls(), (std::vector<std::string>{"Tutorial.vanish", "door.open"}));
    // One more frame shows that the engine runs on after an owner was destroyed in the middle of
    // its own event.
    Engine::runFrames(1);
}

TEST_F(GraphOwnerTest, FindAllActiveListsOwnersOfActiveObjectsInHierarchyOrder) {
    ASSERT_TRUE(SceneManager::loadSceneFromJson(kScene).ok);
    std::vector<std::string> names;
    // The TutorialOwner is found as a GraphOwner because it derives from it, while "hidden" is
    // left out since its object is inactive.
    for (GraphOwner* o : GraphOwner::findAllActive()) names.push_back(o->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Tutorial", "second"}));
}
