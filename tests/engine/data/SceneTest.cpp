// Scene and prefab data: field kinds, prefabs with overrides, references, errors that leave nothing
// loaded, scene switching (at once and asynchronous) and the build list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/Paths.h"
#include "engine/core/Core.h"
#include "engine/data/SceneBuilder.h"
#include "engine/data/SceneManager.h"
#include "tests/support/TestSupport.h"

using namespace eng;

namespace {

// One log shared by the components of this file. Being a function's static it is made on first
// use, and it outlives each test, so SetUp has to empty it.
std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}
// Returns the log and empties it, so that an expectation covers what happened since the previous
// take. The copy is made first because events() gives a reference to the list being cleared.
std::vector<std::string> take() {
    auto e = events();
    events().clear();
    return e;
}

// Writes its callbacks and handler calls to the log as "object.callback", which lets tests compare
// the order of calls across several objects as one list of strings.
class Recorder : public Component {
public:
    bool persistent = false;
    void awake() override {
        events().push_back(name() + ".awake");
        // Done in awake, so an object loaded from data with "persistent" set is already marked
        // before any later scene switch.
        if (persistent) dontDestroyOnLoad(gameObject());
    }
    void onEnable() override { events().push_back(name() + ".onEnable"); }
    void start() override { events().push_back(name() + ".start"); }
    void onDestroy() override { events().push_back(name() + ".onDestroy"); }
    void ping() { events().push_back(name() + ".ping"); }
    void code(int32_t c) { events().push_back(name() + ".code(" + std::to_string(c) + ")"); }
    void picked(GameObject* g) { events().push_back(name() + ".picked(" + (g ? g->name() : "null") + ")"); }
    // The strings are the names scene data uses. The handlers take no argument, an integer and an
    // object, the three shapes a call list entry is tested with.
    static void describe(TypeBuilder<Recorder>& t) {
        t.field("persistent", &Recorder::persistent);
        t.handler("ping", &Recorder::ping).handler("code", &Recorder::code).handler("picked", &Recorder::picked);
    }
};

// The values are neither zero-based nor consecutive, so a list position mistaken for the value
// would show: Wolf is second in the list but has value 3.
enum class Kind { Zombie = 1, Wolf = 3 };

// A plain record, not a component: it exists as an element of Stats::waves. The Ref inside checks
// that references are also resolved within a record within a list.
struct Wave {
    int32_t count = 0;
    std::vector<int32_t> kinds;
    Ref<GameObject> spawn;
    static void describe(RecordBuilder<Wave>& r) {
        r.field("count", &Wave::count).field("kinds", &Wave::kinds).field("spawn", &Wave::spawn);
    }
};

// Has a field of each kind the loader is tested on. Defaults such as speed 1 and hp 10 differ from
// the values in the JSON, so a field that was silently skipped fails its expectation.
class Stats : public Component {
public:
    float speed = 1;
    int32_t hp = 10;
    std::string label;
    bool flag = false;
    int64_t big = 0;
    double ratio = 0;
    Vec2 pos;
    Vec3 dir;
    Quat rot;
    Color tint;
    Kind kind = Kind::Zombie;
    std::vector<int32_t> costs;
    std::vector<Wave> waves;
    std::map<std::string, float> table;
    // Between them these refer to an object, a component of the same type, a transform and a
    // component of another type; in data they are written alike, as a path.
    Ref<GameObject> self, owner;
    Ref<Stats> weapon;
    Ref<Transform> anchor;
    Ref<Recorder> listener;
    CallList onHit;
    static void describe(TypeBuilder<Stats>& t) {
        t.field("speed", &Stats::speed).field("hp", &Stats::hp).field("label", &Stats::label);
        t.field("flag", &Stats::flag).field("big", &Stats::big).field("ratio", &Stats::ratio);
        t.field("pos", &Stats::pos).field("dir", &Stats::dir).field("rot", &Stats::rot).field("tint", &Stats::tint);
        // The order given here is the order in which the error for an unknown name lists the
        // choices: "expected one of Zombie, Wolf".
        t.enumField("kind", &Stats::kind, {{"Zombie", Kind::Zombie}, {"Wolf", Kind::Wolf}});
        t.field("costs", &Stats::costs).field("waves", &Stats::waves).field("table", &Stats::table);
        t.field("self", &Stats::self).field("owner", &Stats::owner).field("weapon", &Stats::weapon);
        t.field("anchor", &Stats::anchor).field("listener", &Stats::listener).field("onHit", &Stats::onHit);
    }
};

class SceneTest : public ::testing::Test {
protected:
    // The assets root is set before the build list is reloaded, so that the list comes from the
    // test data. The event log is cleared after Engine::reset, which drops anything a leftover
    // Recorder logs while being destroyed.
    void SetUp() override {
        registerComponent<Recorder>("Recorder");
        registerComponent<Stats>("Stats");
        Paths::setAssetsRoot(DATA_TEST_ASSETS);
        BuildSettings::reload();
        Engine::reset();
        Log::clear();
        events().clear();
    }
    // Puts the root back and reloads the list for later tests in the same process. It also undoes
    // the root that the cap test sets for itself.
    void TearDown() override {
        Engine::reset();
        Paths::setAssetsRoot(BASEKEEP_SOURCE_ASSETS);
        BuildSettings::reload();
    }
    // Returns a reference, so a missing object throws; the test framework reports that as a
    // failure of the test. Inactive objects are not found this way and have to be reached through
    // a root or a parent.
    static GameObject& mustFind(const char* name) {
        GameObject* g = GameObject::find(name);
        if (!g) throw std::runtime_error(std::string("missing ") + name);
        return *g;
    }
};

}  // namespace

TEST_F(SceneTest, EveryFieldKindLoads) {
    // Mixes the short and long spellings on purpose. Field values may stand directly in the
    // component, like speed, or under "fields", like hp. A reference of "." is the object itself,
    // "/B" a root and "/B/C" its child.
    auto r = SceneManager::loadSceneFromJson(R"({"objects": [
      {"name": "A", "tag": "enemy", "layer": 3, "active": true,
       "transform": {"position": [1, 2], "rotation": 90, "scale": 2},
       "components": [{"type": "Stats", "speed": 2.5, "fields": {"hp": 7}, "label": "x", "flag": true, "big": 5000000000,
         "ratio": 0.25, "pos": {"x": 1, "y": 2}, "dir": [1, 2, 3], "rot": [0, 0, 0, 1], "tint": "#FF000080",
         "kind": "Wolf", "costs": [20, 40], "table": {"a": 1.5},
         "waves": [{"count": 3, "kinds": [1, 2], "spawn": {"ref": "/B"}}],
         "self": {"ref": "."}, "anchor": {"ref": "/B/C"}, "listener": {"ref": "/B"}, "owner": null}]},
      {"name": "B", "components": [{"type": "Recorder", "enabled": false}],
       "children": [{"name": "C", "active": false, "transform": {"rotation": {"euler": [0, 0, 45]}}}]}
    ]})",
                                             "Kinds");
    ASSERT_TRUE(r) << r.error;
    GameObject& a = mustFind("A");
    EXPECT_EQ(a.tag(), "enemy");
    EXPECT_EQ(a.layer(), 3);
    // Checks the transform's short forms: two numbers leave z at 0, a single rotation is an angle
    // in degrees about z, and a single scale applies to the three axes.
    EXPECT_EQ(a.transform().localPosition(), Vec3(1, 2, 0));
    EXPECT_NEAR(a.transform().localEulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(a.transform().localScale(), Vec3(2, 2, 2));
    auto* s = a.getComponent<Stats>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->hp, 7);
    EXPECT_EQ(s->label, "x");
    EXPECT_TRUE(s->flag);
    // Above 2,147,483,647, so it would not survive a trip through a 32-bit integer.
    EXPECT_EQ(s->big, 5000000000LL);
    EXPECT_EQ(s->ratio, 0.25);
    EXPECT_EQ(s->pos, Vec2(1, 2));
    EXPECT_EQ(s->dir, Vec3(1, 2, 3));
    EXPECT_EQ(s->rot, Quat::identity());
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(s->kind, Kind::Wolf);
    EXPECT_EQ(s->costs, (std::vector<int32_t>{20, 40}));
    EXPECT_EQ(s->table.at("a"), 1.5f);
    ASSERT_EQ(s->waves.size(), 1u);
    EXPECT_EQ(s->waves[0].count, 3);
    EXPECT_EQ(s->waves[0].kinds, (std::vector<int32_t>{1, 2}));
    GameObject& b = mustFind("B");
    // B comes after A in the file, so A's references can be resolved only when the objects of the
    // whole scene exist.
    EXPECT_EQ(s->waves[0].spawn.get(), &b);
    EXPECT_EQ(s->self.get(), &a);
    // C is inactive, so it is looked up through its parent's transform and not by a global find.
    Transform* c = b.transform().find("C");
    EXPECT_EQ(s->anchor.get(), c);
    EXPECT_FALSE(c->gameObject().activeSelf());
    // The path names just the object B; the type of the Ref picks the Recorder on it. A disabled
    // component is still a valid target.
    EXPECT_EQ(s->listener.get(), b.getComponent<Recorder>());
    EXPECT_FALSE(b.getComponent<Recorder>()->enabled());
    EXPECT_EQ(SceneManager::activeSceneName(), "Kinds");
}

TEST_F(SceneTest, PrefabsWithOverridesAndReferencesInsideThem) {
    auto r = SceneManager::loadSceneNow("Game");
    ASSERT_TRUE(r) << r.error;
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.05f);
    GameObject& z = mustFind("zombie");
    EXPECT_EQ(z.tag(), "enemy");
    EXPECT_EQ(z.transform().localPosition(), Vec3(4, 0, 0));
    auto* s = z.getComponent<Stats>();
    EXPECT_EQ(z.getComponents<Stats>().size(), 1u);  // the override edits the prefab's component
    EXPECT_EQ(s->speed, 3.5f);
    EXPECT_EQ(s->hp, 40);  // untouched prefab value
    EXPECT_EQ(s->self.get(), &z);  // "/enemy" in the prefab means its root, even renamed
    GameObject* gun = &z.transform().find("gun")->gameObject();
    // The root refers to the gun and the gun back to the root. Both must point into this
    // placement, at the objects just made.
    EXPECT_EQ(s->weapon.get(), gun->getComponent<Stats>());
    EXPECT_EQ(gun->getComponent<Stats>()->owner.get(), &z);
    Transform* fx = z.transform().find("effect");
    ASSERT_NE(fx, nullptr);  // a nested prefab
    EXPECT_FALSE(fx->gameObject().activeSelf());
    EXPECT_EQ(fx->gameObject().getComponent<Stats>()->label, "fx");
}

TEST_F(SceneTest, PlacementOverridesChildrenAndAddedComponents) {
    // The override is keyed by the child's name in the prefab, "gun", yet the reference uses its
    // new name, "pistol", so references are resolved after overrides are applied. A listed
    // component edits the one of that type if the prefab has it, as Stats does, and is added if
    // not, as Recorder is.
    auto r = SceneManager::loadSceneFromJson(R"({"objects": [
      {"prefab": "prefabs/enemy.json", "active": false,
       "overrides": {"gun": {"name": "pistol", "components": [{"type": "Stats", "hp": 99}]}},
       "children": [{"name": "extra"}],
       "components": [{"type": "Recorder"}, {"type": "Stats", "label": "edited", "weapon": {"ref": "pistol"}}]}
    ]})");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(GameObject::find("enemy"), nullptr);  // inactive: not found globally
    // The root list includes inactive objects, which makes it the way to reach this one.
    auto roots = SceneManager::rootObjects();
    ASSERT_EQ(roots.size(), 1u);
    GameObject& e = *roots[0];
    EXPECT_FALSE(e.activeSelf());
    Transform* pistol = e.transform().find("pistol");
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->gameObject().getComponent<Stats>()->hp, 99);
    EXPECT_NE(e.transform().find("extra"), nullptr);
    EXPECT_NE(e.getComponent<Recorder>(), nullptr);  // added
    auto* s = e.getComponent<Stats>();
    EXPECT_EQ(s->label, "edited");
    EXPECT_EQ(s->weapon.get(), pistol->gameObject().getComponent<Stats>());  // the override's reference wins
    EXPECT_TRUE(take().empty());  // nothing woke: the root is inactive
}

TEST_F(SceneTest, CallListsFromData) {
    // Panel carries two Recorders. A target without "component" calls the handler on both, so ping
    // and picked appear twice; naming the component calls one, so code(3) appears once. The "." in
    // the last argument is the object that holds the list, Button, and not the target.
    auto r = SceneManager::loadSceneFromJson(R"({"objects": [
      {"name": "Button", "components": [{"type": "Stats", "onHit": [
        {"target": {"ref": "/Panel"}, "method": "ping"},
        {"target": {"ref": "/Panel", "component": "Recorder"}, "method": "code", "arg": 3},
        {"target": {"ref": "/Panel"}, "method": "picked", "arg": {"ref": "."}}
      ]}]},
      {"name": "Panel", "components": [{"type": "Recorder"}, {"type": "Recorder"}]}
    ]})");
    ASSERT_TRUE(r) << r.error;
    // Discards the awake and onEnable entries that loading Panel logged, leaving the calls made by
    // invoke.
    take();
    mustFind("Button").getComponent<Stats>()->onHit.invoke();
    EXPECT_EQ(take(), (std::vector<std::string>{"Panel.ping", "Panel.ping", "Panel.code(3)", "Panel.picked(Button)",
                                                "Panel.picked(Button)"}));
}

TEST_F(SceneTest, SceneLoadWakesEverythingBeforeAnyStart) {
    ASSERT_TRUE(SceneManager::loadSceneNow("Menu"));
    // Within an object awake is followed at once by onEnable, and objects go in the order of the
    // scene. No start is logged until a frame runs, so a start may count on the whole scene being
    // awake.
    EXPECT_EQ(take(), (std::vector<std::string>{"Title.awake", "Title.onEnable", "Button.awake", "Button.onEnable",
                                                "Music.awake", "Music.onEnable"}));
    Engine::runFrame(0.01f);
    EXPECT_EQ(take(), (std::vector<std::string>{"Title.start", "Button.start", "Music.start"}));
    EXPECT_EQ(mustFind("Title").layer(), 5);
    EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 0);
}

TEST_F(SceneTest, LoadSceneTakesEffectAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    ASSERT_TRUE(SceneManager::loadSceneNow("Menu"));
    Engine::runFrame(0.01f);
    take();
    // Records whether the old scene's Title can still be found late in the frame. It is local to
    // the test and attached in code, so it needs no registered name.
    struct Watcher : Component {
        void lateUpdate() override { events().push_back(std::string("late:") + (GameObject::find("Title") ? "Title" : "-")); }
    };
    GameObject::find("Button")->addComponent<Watcher>();
    // True means the load was accepted, not done: the active scene is unchanged until the frame
    // has run.
    EXPECT_TRUE(SceneManager::loadScene("Game"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_TRUE(SceneManager::loadPending());
    Engine::runFrame(0.01f);
    auto ev = take();
    // Fatal because the lines below index the first four entries. What follows them depends on the
    // new scene's data and is left open.
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ(ev[0], "late:Title");  // the old scene lives through the frame
    EXPECT_EQ(ev[1], "Title.onDestroy");
    EXPECT_EQ(ev[2], "Button.onDestroy");
    EXPECT_EQ(ev[3], "GameMain.awake");
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
    EXPECT_EQ(GameObject::find("Title"), nullptr);
    GameObject* music = GameObject::find("Music");  // marked persistent in its awake
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPersistent());
    // The surviving persistent objects do not add to the number of scenes.
    EXPECT_EQ(SceneManager::sceneCount(), 1u);
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndCompletesOverFrames) {
    ASSERT_TRUE(SceneManager::loadSceneNow("Menu"));
    auto op = SceneManager::loadSceneAsync("Game");
    // Asking for the load does none of the work yet. The first frame takes progress to 0.9 and the
    // second activates, so a load takes two frames at least.
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    EXPECT_FALSE(op->isDone());
    Engine::runFrame(0.01f);  // read and built, not yet active
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    // Objects that are built but not yet activated must stay out of a global find, or the running
    // scene could pick up parts of the next one.
    EXPECT_EQ(GameObject::find("GameMain"), nullptr);
    Engine::runFrame(0.01f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
    EXPECT_NE(GameObject::find("GameMain"), nullptr);
}

TEST_F(SceneTest, AsyncLoadWaitsForActivationAndResumesAwaitingRoutines) {
    struct Loader : Component {
        // Kept in a member so that the test can watch and release the operation from outside the
        // routine that awaits it.
        std::shared_ptr<SceneLoadOperation> op;
        int resumedAt = -1;
        Routine run() {
            op = SceneManager::loadSceneAsync("Game");
            // Set in the same step that creates the operation, before a frame has had the chance
            // to activate the scene.
            op->allowSceneActivation = false;
            co_await op;
            resumedAt = Time::frameCount();
        }
    };
    GameObject& g = GameObject::create("loader");
    // The loader must outlive the switch it starts: the old scene's objects are destroyed on
    // activation, and its waiting routine would go with it.
    dontDestroyOnLoad(g);
    auto* l = g.addComponent<Loader>();
    l->startRoutine(l->run());
    // More frames than an unheld load needs, so the 0.9 below shows that the flag holds it and not
    // that it ran out of time.
    Engine::runFrames(5);
    EXPECT_FLOAT_EQ(l->op->progress(), 0.9f);  // held until allowed
    EXPECT_EQ(l->resumedAt, -1);
    l->op->allowSceneActivation = true;
    Engine::runFrame(0.016f);  // frame 6: activated and done
    EXPECT_TRUE(l->op->isDone());
    Engine::runFrame(0.016f);  // frame 7: the routine resumes
    EXPECT_EQ(l->resumedAt, 7);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
}

TEST_F(SceneTest, ScenesOutsideTheBuildListAreRefused) {
    EXPECT_FALSE(SceneManager::loadScene("Elsewhere"));
    EXPECT_TRUE(Log::containsPart("'Elsewhere' couldn't be loaded"));
    // A refused asynchronous load still returns an operation, already done and failed, so a caller
    // can test or await it without a special case.
    auto op = SceneManager::loadSceneAsync("Elsewhere");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // The list has three scenes, so 7 is past its end, while index 1 is the second entry, Game.
    EXPECT_FALSE(SceneManager::loadScene(7));
    EXPECT_TRUE(SceneManager::loadScene(1));
    Engine::runFrame(0.01f);
    EXPECT_EQ(SceneManager::activeSceneName(), "Game");
    EXPECT_EQ(BuildSettings::first(), "Menu");
    EXPECT_EQ(BuildSettings::scenes().size(), 3u);
}

TEST_F(SceneTest, ABrokenSceneFileFailsTheLoadAndKeepsTheOldScene) {
    ASSERT_TRUE(SceneManager::loadSceneNow("Menu"));
    take();
    // Both ways of loading the same file are asked for in one frame. Neither failure may disturb
    // the running scene.
    auto op = SceneManager::loadSceneAsync("Broken");
    SceneManager::loadScene("Broken");
    Engine::runFrame(0.01f);
    EXPECT_TRUE(op->failed());
    // The path counts from zero and leads to the value at fault: the type of the first component
    // of the first object.
    EXPECT_EQ(op->error(), "scenes/Broken.json: /objects/0/components/0/type: unknown component type \"NoSuchType\"");
    EXPECT_TRUE(Log::contains(op->error()));
    EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
    EXPECT_NE(GameObject::find("Title"), nullptr);
}

TEST_F(SceneTest, LoadErrorsNameTheFileAndPathAndLeaveNothingLoaded) {
    // The error is matched as a fragment, because some messages go on with details that are not
    // fixed here and "contains itself" gives just the end of one.
    struct Case {
        const char* name;
        const char* json;
        const char* error;
    };
    // Paths are written as JSON pointers with zero-based indexes, so a slash inside a key becomes
    // ~1 and "a/b" shows as a~1b. Several cases put the fault behind valid siblings, to show that
    // the index is counted: three empty objects come before objects/3. 3000000000 exceeds the
    // 32-bit limit of 2147483647. A colour's value is read before its key is judged, so "alpha":
    // "x" complains about the number, not the name.
    const Case cases[] = {
        {"unknown type", R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Nope"}]}]})",
         "t.json: /objects/1/components/0/type: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"components": [{"type": "Stats", "sped": 1}]}]})",
         "t.json: /objects/0/components/0/sped: unknown field \"sped\" of Stats"},
        {"wrong kind", R"({"objects": [{}, {}, {}, {"components": [{"type": "Recorder"}, {"type": "Stats", "speed": "fast"}]}]})",
         "t.json: /objects/3/components/1/speed: expected a number, found a string"},
        {"int out of range", R"({"objects": [{"components": [{"type": "Stats", "hp": 3000000000}]}]})",
         "t.json: /objects/0/components/0/hp: integer 3000000000 out of range"},
        {"fraction for an int", R"({"objects": [{"components": [{"type": "Stats", "hp": 1.5}]}]})",
         "t.json: /objects/0/components/0/hp: expected an integer, found 1.5"},
        {"unknown enum name", R"({"objects": [{"components": [{"type": "Stats", "kind": "Dragon"}]}]})",
         "t.json: /objects/0/components/0/kind: expected one of Zombie, Wolf"},
        {"record field", R"({"objects": [{"components": [{"type": "Stats", "waves": [{"count": 1}, {"cnt": 2}]}]}]})",
         "t.json: /objects/0/components/0/waves/1/cnt: unknown field \"cnt\" of Wave"},
        {"broken reference", R"({"objects": [{"name": "A", "components": [{"type": "Stats", "self": {"ref": "/A/missing"}}]}]})",
         "t.json: /objects/0/components/0/self: reference \"/A/missing\" not found"},
        {"broken reference under fields", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Stats", "fields": {"self": {"ref": "x/y"}}}]}]})",
         "t.json: /objects/0/components/1/fields/self: reference \"x/y\" not found"},
        {"broken reference in a placement", R"({"objects": [{"name": "A"}, {"prefab": "prefabs/enemy.json", "components": [{"type": "Stats", "self": {"ref": "/nope"}}]}]})",
         "t.json: /objects/1/components/0/self: reference \"/nope\" not found"},
        {"reference to a missing component", R"({"objects": [{"name": "A", "components": [{"type": "Stats", "listener": {"ref": "."}}]}]})",
         "t.json: /objects/0/components/0/listener: no component fitting Ref<"},
        {"call without a handler", R"({"objects": [{"name": "A", "components": [{"type": "Stats", "onHit": [{"target": {"ref": "."}, "method": "ping"}]}]}]})",
         "t.json: /objects/0/components/0/onHit/0/target: no component of \".\" has a handler \"ping\" taking no argument"},
        {"missing prefab", R"({"objects": [{"prefab": "prefabs/nope.json"}]})",
         "t.json: /objects/0/prefab: prefab \"prefabs/nope.json\" not found"},
        {"prefab cycle", R"({"objects": [{"prefab": "prefabs/loopA.json"}]})", "contains itself"},
        {"error inside a prefab", R"({"objects": [{"prefab": "prefabs/enemy.json", "overrides": {"nothere": {}}}]})",
         "t.json: /objects/0/overrides/nothere: no child \"nothere\" in the prefab"},
        {"unknown object key", R"({"objects": [{"nmae": "A"}]})", "t.json: /objects/0/nmae: unknown key \"nmae\""},
        {"unknown rotation key", R"({"objects": [{"components": [{"type": "Stats", "rot": {"x": 0, "v": 1}}]}]})",
         "t.json: /objects/0/components/0/rot/v: unknown key \"v\" (x, y, z, w or euler)"},
        {"zero rotation by key", R"({"objects": [{"components": [{"type": "Stats", "rot": {"w": 0}}]}]})",
         "t.json: /objects/0/components/0/rot: a rotation quaternion cannot be zero"},
        {"zero rotation array", R"({"objects": [{"components": [{"type": "Stats", "rot": [0, 0, 0, 0]}]}]})",
         "t.json: /objects/0/components/0/rot: a rotation quaternion cannot be zero"},
        {"unknown colour key", R"({"objects": [{"components": [{"type": "Stats", "tint": {"r": 1, "alpha": 1}}]}]})",
         "t.json: /objects/0/components/0/tint/alpha: unknown key \"alpha\" (r, g, b, a)"},
        {"colour key's value read first", R"({"objects": [{"components": [{"type": "Stats", "tint": {"alpha": "x"}}]}]})",
         "t.json: /objects/0/components/0/tint/alpha: expected a number"},
        {"not JSON", R"({"objects": [)", "t.json: invalid JSON"},
        {"key with a slash", R"({"objects": [{"components": [{"type": "Stats", "table": {"a/b": "x"}}]}]})",
         "t.json: /objects/0/components/0/table/a~1b: expected a number"},
    };
    ASSERT_TRUE(SceneManager::loadSceneNow("Menu"));
    // Counted once, ahead of the loop, and nothing is reset between cases, so an object leaked by
    // one case would also upset those after it.
    std::size_t before = Engine::objectCount();
    take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = SceneManager::loadSceneFromJson(c.json, "T", "t.json");
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // Checked before any frame has run: discarded objects leave the count at once, even though
        // their memory is released later.
        EXPECT_EQ(Engine::objectCount(), before);
        EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
        EXPECT_TRUE(take().empty());  // nothing woke, nothing was destroyed
    }
    Engine::runFrame(0.01f);  // the discarded objects' memory goes at the end of the frame
}

TEST_F(SceneTest, RotationsAndColoursByKeyStartFromIdentityAndOpaqueBlack) {
    auto r = SceneManager::loadSceneFromJson(
        R"({"objects": [{"name": "A", "components": [{"type": "Stats", "rot": {"z": 2}, "tint": {"g": 0.5, "r": 0.25}}]}]})",
        "Keys");
    ASSERT_TRUE(r) << r.error;
    auto* s = mustFind("A").getComponent<Stats>();
    ASSERT_NE(s, nullptr);
    // Keys left out keep identity's values, so {"z": 2} is (0, 0, 2, 1), of length √5. Normalised,
    // z is about 0.894 and w about 0.447; had w started from 0, z would come out as 1. It is also
    // why {"w": 0} alone is refused as a zero rotation.
    const float n = std::sqrt(5.0f);  // (0, 0, 2, 1) normalised
    EXPECT_NEAR(s->rot.x, 0, 1e-6f);
    EXPECT_NEAR(s->rot.z, 2 / n, 1e-6f);
    EXPECT_NEAR(s->rot.w, 1 / n, 1e-6f);
    EXPECT_EQ(s->tint.r, 0.25f);
    EXPECT_EQ(s->tint.g, 0.5f);
    EXPECT_EQ(s->tint.b, 0.0f);
    // Alpha was not given, so it stays opaque, while the missing blue stays 0.
    EXPECT_EQ(s->tint.a, 1.0f);
}

TEST_F(SceneTest, PrefabsPlacedAtRunTime) {
    GameObject& parent = GameObject::create("parent");
    GameObject* e = SceneManager::instantiatePrefab("prefabs/enemy.json", &parent.transform());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->transform().parent(), &parent.transform());
    EXPECT_TRUE(e->activeInHierarchy());
    // The prefab's reference to its own root resolves to this copy, although the copy hangs under
    // another object and is no root itself.
    EXPECT_EQ(e->getComponent<Stats>()->self.get(), e);
    EXPECT_EQ(SceneManager::instantiatePrefab("prefabs/none.json"), nullptr);
    EXPECT_TRUE(Log::containsPart("prefabs/none.json: prefab not found"));
    LoadResult res;
    // Here the error comes back through the result argument. A prefab's path starts at its own
    // root object, so there is no "/objects" in front of it.
    EXPECT_EQ(SceneManager::instantiatePrefabFromJson(R"({"components": [{"type": "Nope"}]})", nullptr, "p.json", &res), nullptr);
    EXPECT_EQ(res.error, "p.json: /components/0/type: unknown component type \"Nope\"");
    // The result from the previous call is passed in again and must be overwritten. The check
    // below fixes just the start of the text, since the rest is the parser's own wording.
    EXPECT_EQ(SceneManager::instantiatePrefabFromJson("{", nullptr, "p.json", &res), nullptr);
    EXPECT_EQ(res.error.rfind("p.json: invalid JSON: ", 0), 0u) << res.error;
}

TEST_F(SceneTest, ResourcePathsCannotLeaveTheAssetsFolder) {
    // A path that climbs out of the assets folder is answered like a missing file: null here, and
    // "not found" from a scene that places it.
    EXPECT_EQ(SceneManager::instantiatePrefab("../CMakeLists.txt"), nullptr);
    auto r = SceneManager::loadSceneFromJson(R"({"objects": [{"prefab": "../../CMakeLists.txt"}]})");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("not found"), std::string::npos);
}

namespace {

// `levels` objects each holding the next as its only child.
std::string nestedScene(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"children": [)";
        close += "]}";
    }
    // An opener is 14 characters and a closer 2. Dropping the last opener and the first closer
    // leaves room for an empty object as the innermost one, so n levels give n objects: for 2, one
    // object with a single empty child. Both 0 and 1 give a lone empty object.
    std::string inner = levels > 0 ? open.substr(0, open.size() - 14) + "{}" + close.substr(2) : "{}";
    return R"({"objects": [)" + inner + "]}";
}

std::string repeatPath(const std::string& step, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += step;
    return out;
}

// Makes missing parent folders first. The unnamed stream closes at the end of the statement, so
// the file is complete when this returns.
void writeText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

TEST_F(SceneTest, DeepOrFannedOutDataFailsAtItsCapNamingFileAndPathAndKeepsTheOldScene) {
    ASSERT_TRUE(SceneManager::loadSceneNow("Menu"));
    auto dir = basekeep_test::makeTempDir("scene_caps");
    // 23 prefab files of two placements of the next: 2^23 placements if nothing stopped them.
    for (int i = 0; i < 23; ++i) {
        // Each file is tiny and the chain is 23 files long, far below the depth cap, so it is the
        // doubling at each step that has to be stopped by the cap on placements.
        std::string next = "prefabs/fan" + std::to_string(i + 1) + ".json";
        writeText(dir / "prefabs" / ("fan" + std::to_string(i) + ".json"),
                  i == 22 ? "{}" : R"({"children": [{"prefab": ")" + next + R"("}, {"prefab": ")" + next + R"("}]})");
    }
    // A prefab of 1000 objects, placed 101 times: more objects than one load may make.
    std::string wide = R"({"children": [{})";
    // The array starts with one empty object and gains 999, so a placement makes 1000 children and
    // the root that holds them.
    for (int i = 1; i < 1000; ++i) wide += ",{}";
    writeText(dir / "prefabs/wide.json", wide + "]}");
    std::string placeWide = R"({"objects": [{"prefab": "prefabs/wide.json"})";
    // Adds 100 placements to the first one. With 1001 objects in each, that asks for 101,101
    // against a cap of 100,000, while 101 placements stay well inside the cap on placements.
    for (std::size_t i = 1; i <= SceneLimits::maxObjects / 1000; ++i) placeWide += R"(,{"prefab": "prefabs/wide.json"})";
    placeWide += "]}";
    // Changed after Menu is loaded, because this folder holds nothing but the generated prefabs.
    // TearDown restores the usual root.
    Paths::setAssetsRoot(dir.string());

    // objects/0 is the first level, so maxDepth child steps below it lead to level maxDepth + 1,
    // the first one past the cap. Both depth cases must name this same object, however far the
    // data goes on beneath it.
    const std::string deepPath = "/objects/0" + repeatPath("/children/0", SceneLimits::maxDepth);
    // Nested brackets as the value of a single field: not an object depth at all, so the error is
    // about the field's kind, and reporting it must cope with a value 100,000 levels deep.
    std::string deepArray = repeatPath("[", 100000) + repeatPath("]", 100000);
    struct Case {
        std::string what, json, error;
    } cases[] = {
        {"10,000 deep", nestedScene(10000),
         "t.json: " + deepPath + ": objects nested deeper than 256 levels"},
        {"one past the depth cap", nestedScene(SceneLimits::maxDepth + 1), "t.json: " + deepPath + ": objects nested"},
        {"deep JSON in a field", R"({"objects": [{"components": [{"type": "Stats", "kind": )" + deepArray + "}]}]}",
         "t.json: /objects/0/components/0/kind: expected one of Zombie, Wolf (Kind), found an array"},
        {"fanned-out prefabs", R"({"objects": [{"prefab": "prefabs/fan0.json"}]})",
         "/prefab: more than 10000 prefab placements in one load"},
        {"too many objects", placeWide, "prefabs/wide.json: /children/"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        auto r = SceneManager::loadSceneFromJson(c.json, "T", "t.json");
        EXPECT_FALSE(r);
        // A path of 256 child steps runs to thousands of characters, so a failure message is cut
        // to its first 300.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error.substr(0, 300);
        EXPECT_EQ(SceneManager::activeSceneName(), "Menu");
        EXPECT_NE(GameObject::find("Title"), nullptr);
    }
    // The table checked where this load stopped; this repeats it to check that the message names
    // the cap on objects.
    auto r = SceneManager::loadSceneFromJson(placeWide, "T", "t.json");
    EXPECT_NE(r.error.find("more than 100000 objects in one load"), std::string::npos) << r.error.substr(0, 300);
    // At run time the same caps hold; data exactly at the depth cap loads.
    EXPECT_EQ(SceneManager::instantiatePrefab("prefabs/fan0.json"), nullptr);
    EXPECT_TRUE(Log::containsPart("prefabs/fan"));
    // The exact boundary: maxDepth levels load where one more was refused above. It comes last
    // because it succeeds and so replaces the Menu scene that the earlier checks rely on.
    EXPECT_TRUE(SceneManager::loadSceneFromJson(nestedScene(SceneLimits::maxDepth), "T", "t.json"));
}
