// The unit templates as the battle scene places them (assets/prefabs/units): they load without
// errors, wait idle with their behaviour off (their own start-up never runs, so clones start from
// the kind's values), and the clones that the spawner and the level driver make walk and strike.
#include <filesystem>

#include "engine/data/SceneManager.h"
#include "game/battle/grenade.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace unittest;

namespace {

// These are looked up as object names, so they must match the names in the prefabs exactly,
// spelling included.
const char* const kEnemies[] = {"zombie1", "faster", "wolf", "thrower", "ghost", "exploder", "gaint"};
const char* const kHeroes[] = {"blademan", "pistolman", "bombman", "gunman", "sawman"};

// The first test leaves the templates alone, the second clones them one at a time. UnitTest clears
// the log before each test, so problems() covers the whole run, loading included.
class PrefabTest : public UnitTest {
protected:
    // A scene with every unit prefab, the lane's ground and the two bases.
    void loadUnitScene() {
        std::string objects = R"({"name": "enemy", "transform": {"position": [3.1, -1.25]}},
            {"name": "basement", "tag": "Player", "transform": {"position": [-3, -1.3]},
             "components": [{"type": "BoxCollider2D", "size": [1.2, 1.5], "offset": [0, 0.75]}]})";
        // The folder yields its files in no fixed order, so nothing may rely on which prefab loads
        // first. Each entry brings its own leading comma, as two objects already stand in the
        // list.
        for (const auto& entry : std::filesystem::directory_iterator(basekeep_test::sourceDir() / "assets/prefabs/units"))
            objects += R"(, {"prefab": "prefabs/units/)" + entry.path().filename().string() + R"("})";
        LoadResult r = SceneManager::loadSceneFromJson(R"({"objects": [)" + objects + "]}", "UnitScene", "units-test");
        ASSERT_TRUE(r.ok) << r.error;
    }
    static std::size_t problems() {
        std::size_t n = 0;
        for (const LogLine& l : Log::lines())
            if (l.level != LogLevel::Info && l.text.find("Pool with tag") == std::string::npos &&
                l.text.find("no receiver") == std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(PrefabTest, TemplatesLoadAndWaitIdleWithTheirBehaviourOff) {
    // Set before the scene loads: with a nonzero state here, a bomb whose start-up had run would
    // no longer show the plain 50 checked below.
    gd().hero2State = {0, 5, 0};
    loadUnitScene();
    // Gives an enabled behaviour time to start, so that started() being false afterwards means
    // something.
    steps(5);
    for (const char* t : kEnemies) {
        SCOPED_TRACE(t);
        GameObject* g = GameObject::find(t);
        ASSERT_NE(g, nullptr);
        auto* e = g->getComponent<EnemyBase>();
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->enabled());
        EXPECT_FALSE(e->started());
        EXPECT_TRUE(e->hurtEffect);
        EXPECT_EQ(g->tag(), "Untagged") << "templates are no one's target";
    }
    for (const char* t : kHeroes) {
        SCOPED_TRACE(t);
        GameObject* g = GameObject::find(t);
        ASSERT_NE(g, nullptr);
        auto* h = g->getComponent<HeroBase>();
        ASSERT_NE(h, nullptr);
        EXPECT_FALSE(h->enabled());
        EXPECT_TRUE(g->transform().find("body"));
    }
    for (const char* t : {"stone", "dust", "disappear", "groundattack", "tankfire", "airbomb", "bomb", "explode",
                          "tank", "plane", "wind", "ground"})
        EXPECT_NE(GameObject::find(t), nullptr) << t;
    EXPECT_FLOAT_EQ(GameObject::find("bomb")->getComponent<grenade>()->damage, 50)
        << "the template's damage was not raised by its own start-up";
    EXPECT_EQ(problems(), 0u);
}

TEST_F(PrefabTest, ClonesOfEveryUnitTemplateWalkTheirWayAndFight) {
    loadUnitScene();
    steps(1);
    for (const char* t : kEnemies) {
        SCOPED_TRACE(t);
        GameObject* clone = instantiate(*GameObject::find(t), Vec3{-0.8f, -1.25f, 0}, Quat::identity());
        eng::sendMessage(clone, "startMove");
        clone->setTag("enemy");
        // A unit may be gone after three seconds of fighting. The Ref then reads as empty, where
        // the raw pointer would dangle.
        Ref<GameObject> ref = clone;
        auto* e = clone->getComponent<EnemyBase>();
        // Start-up gets a step of its own, so the ten measured steps are all walking.
        steps(1);
        float x0 = x(*e);
        steps(10);
        // speed is a signed distance per physics step, not per second: ten steps shift the unit by
        // ten times speed.
        EXPECT_NEAR(x(*e) - x0, 10 * e->speed, 1e-4f);
        // A hero in reach: it stands and its blows land.
        GameObject& h = target("victim", {x(*e) - 0.15f, -1.25f}, "Player");
        seconds(3);
        EXPECT_FALSE(probe(h).hurts.empty());
        destroy(h);
        destroy(ref);
        steps(1);
    }
    for (const char* t : kHeroes) {
        SCOPED_TRACE(t);
        GameObject* clone = instantiate(*GameObject::find(t), Vec3{-1.5f, -1.25f, 0}, Quat::identity());
        eng::sendMessage(clone, "startMove");
        // Replaces the "(Clone)" name with the new_ form, such as new_blademan, that the hero
        // helper also uses.
        clone->setName(std::string("new_") + t);
        clone->setTag("Player");
        Ref<GameObject> ref = clone;
        auto* hb = clone->getComponent<HeroBase>();
        steps(1);
        float x0 = x(*hb);
        steps(10);
        EXPECT_NEAR(x(*hb) - x0, 10 * hb->speed, 1e-4f);
        GameObject& z = target("victim", {x(*hb) + 0.15f, -1.25f}, "enemy");
        seconds(3);
        EXPECT_FALSE(probe(z).hurts.empty());
        destroy(z);
        destroy(ref);
        // Lets the removals take effect before the next kind is placed on the same spot.
        steps(1);
    }
    // The log is not cleared between kinds, so one bad line from any of the twelve clones fails
    // here.
    EXPECT_EQ(problems(), 0u);
}

}  // namespace
