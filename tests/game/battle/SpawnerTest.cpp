// The enemy spawner: tick timing, the draw order of a wave entry, the live-enemy cap by level,
// intervals and counts, the wind, the lock, and bad wave data.
#include <cmath>
#include <functional>

#include "BattleTestSupport.h"
#include "game/battle/LevelGenerator.h"

using namespace battletest;

namespace {

using Wave = LevelGenerator::ThongTinWave;

// The pairs are lower and upper bounds. Interval and kind are drawn as whole numbers below the
// upper bound, so kinds (1, 4) means 1 to 3, and equal bounds give that number. The count is drawn
// as a float.
Wave entry(eng::Vec2 interval, eng::Vec2 count, eng::Vec2 kinds, bool wind = false) {
    Wave w;
    w.ThoiGianTaoWave = interval;
    w.SoLuongQuan = count;
    w.LoaiQuan = kinds;
    w.LaPhepThuat = wind;
    return w;
}

class SpawnerTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        for (const char* t : {"zombie1", "faster", "wolf", "thrower", "ghost", "exploder", "gaint"}) makeTemplate(t);
        // The spawner's position is where enemies appear: the first of an entry at x = 6, the next
        // ones 0.1 further left each. The object is called enemy but gets no enemy tag here, so it
        // does not count against the cap.
        eng::GameObject& base = eng::GameObject::create("enemy");
        base.transform().setPosition({6, -1, 0});
        spawner_ = base.addComponent<LevelGenerator>();
        spawner_->auto_ = false;  // ticks by hand unless a test starts the routine
    }

    // One level table per argument.
    void tables(std::vector<std::vector<Wave>> levels) {
        spawner_->danhSachWave.clear();
        for (auto& l : levels) spawner_->danhSachWave.push_back({std::move(l)});
    }
    // Live enemies that are not copies of a template.
    static void liveEnemies(int n) {
        for (int i = 0; i < n; ++i) eng::GameObject::create("live").setTag("enemy");
    }
    static std::vector<eng::GameObject*> spawned() {
        std::vector<eng::GameObject*> out;
        for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag("enemy"))
            if (g->name() != "live") out.push_back(g);
        return out;
    }

    LevelGenerator* spawner_ = nullptr;
};

}  // namespace

TEST_F(SpawnerTest, TicksEveryGapAndTheFirstTickSpawnsNothing) {
    tables({{entry({1, 1}, {1, 1}, {1, 1})}});
    spawner_->auto_ = true;
    frames(1);
    seconds(4.9f);
    EXPECT_EQ(spawner_->nGameTime, 0);
    seconds(0.2f);  // 5.1 s: the first tick ran with nGameTime 0
    EXPECT_EQ(spawner_->nGameTime, 1);
    // An interval of 1 divides 0 too, so the first tick would fire if nGameTime 0 were not
    // excluded.
    EXPECT_TRUE(spawned().empty());
    seconds(5);  // 10.1 s: the second tick fires the (1, 1) entry
    EXPECT_EQ(spawner_->nGameTime, 2);
    EXPECT_EQ(spawned().size(), 1u);
    ASSERT_NE(eng::MobileAds::logging(), nullptr);
    EXPECT_EQ(eng::MobileAds::logging()->count("showBanner"), 2u) << "every unlocked tick asks for the banner";
    EXPECT_TRUE(eng::MobileAds::logging()->bannerVisible());

    eng::Time::setTimeScale(0);
    frames(900);
    EXPECT_EQ(spawner_->nGameTime, 2) << "a pause stops the ticks";
}

TEST_F(SpawnerTest, DrawsFollowAFixedOrderFromTheSharedGenerator) {
    // Two entries: a (2, 4) interval with a (2, 4) count of kinds 1..3, then a thrower entry.
    tables({{entry({2, 4}, {2, 4}, {1, 4}), entry({1, 1}, {1, 1}, {4, 4})}});
    spawner_->nGameTime = 6;  // both draws 2 and 3 divide 6
    eng::Random::seed(1234);
    spawner_->generate();

    // The same draws by hand: interval, then (count, kind, y jitter) per enemy and the failing count
    // draw, then the next entry.
    eng::Random r(1234);
    struct Expect {
        std::int32_t kind;
        float x, y;
    };
    std::vector<Expect> expected;
    const char* names[] = {"", "zombie1", "faster", "wolf", "thrower"};
    // The value is not needed, as either interval fires at 6, but the draw must be made: leaving
    // it out would shift all that follow.
    r.range(2, 4);
    for (int j = 0;; ++j) {
        // The count is drawn afresh before each enemy and compared with the number already made.
        // Draws lie between 2 and 4, so j = 0 and 1 pass and j = 4 cannot: the entry makes two to
        // four enemies.
        if (!(r.range(2.0f, 4.0f) > static_cast<float>(j))) break;
        std::int32_t kind = r.range(1, 4);
        float y = -1 + r.range(-0.05f, 0.05f);
        expected.push_back({kind, 6 - 0.1f * static_cast<float>(j), y});
    }
    r.range(1, 1);         // interval
    r.range(1.0f, 1.0f);   // count, above 0
    r.range(4, 4);         // kind
    // Throwers scatter twice as far in height, 0.1 instead of 0.05. The count draw that ends this
    // entry is not repeated here, since nothing after it is compared.
    expected.push_back({4, 6, -1 + r.range(-0.1f, 0.1f)});

    auto got = spawned();
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_GE(got.size(), 3u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i]->name(), std::string(names[expected[i].kind]) + "(Clone)");
        EXPECT_FLOAT_EQ(got[i]->transform().position().x, expected[i].x);
        EXPECT_FLOAT_EQ(got[i]->transform().position().y, expected[i].y);
        EXPECT_EQ(got[i]->getComponent<StandInUnit>()->startMoves, 1);
    }
}

TEST_F(SpawnerTest, LevelPicksTheTableAndTheCap) {
    struct Case {
        std::int32_t level;
        std::size_t tables;
        std::int32_t row, cap;
    };
    // The row is limited to the tables present: level 25 of 20 uses row 19, and levels below 0 use
    // row 0. The cap does not follow that row: 25 gives 120, -1 gives 20 and -5 gives 10.
    const Case cases[] = {
        {0, 3, 0, 10},   {1, 3, 1, 20},    {4, 10, 4, 60},  {5, 10, 5, 100},  {12, 20, 12, 100},
        {13, 20, 13, 110}, {25, 20, 19, 120}, {39, 40, 39, 150}, {37, 40, 37, 150}, {-1, 3, 0, 20},
        {-5, 3, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " of " + std::to_string(c.tables));
        spawner_->danhSachWave.assign(c.tables, {});
        EXPECT_EQ(spawner_->rowFor(c.level), c.row);
        EXPECT_EQ(spawner_->capFor(c.level), c.cap);
    }
}

TEST_F(SpawnerTest, TheCapIsTestedOncePerTick) {
    tables({{entry({1, 1}, {3, 3}, {1, 1})}});
    spawner_->nGameTime = 1;
    liveEnemies(10);  // level 0 holds 10
    spawner_->generate();
    EXPECT_TRUE(spawned().empty());

    // One fewer than the cap of 10 opens the gate, and nothing tests it again inside the entry: 9
    // + 3 = 12.
    eng::destroyImmediate(eng::GameObject::find("live"));
    spawner_->generate();  // 9 live: the whole entry spawns, ending above the cap
    auto got = spawned();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[0]->transform().position().x, 6);
    EXPECT_FLOAT_EQ(got[1]->transform().position().x, 5.9f);
    EXPECT_FLOAT_EQ(got[2]->transform().position().x, 5.8f);
    EXPECT_EQ(countTagged("enemy"), 12u);

    // Hidden enemies without the tag do not count.
    for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag("enemy")) g->setTag("Untagged");
    // The first three copies have lost the tag as well, so spawned() no longer sees them and the 3
    // below are new ones. Nine tagged enemies are again one below the cap.
    liveEnemies(9);
    spawner_->generate();
    EXPECT_EQ(spawned().size(), 3u);
}

TEST_F(SpawnerTest, IntervalAndCountRanges) {
    struct Case {
        const char* name;
        eng::Vec2 interval, count;
        std::vector<std::size_t> perTick;  // spawns at ticks with nGameTime 0, 1, 2, ...
    };
    // An entry fires when the drawn interval divides nGameTime, so 3 fires at 3, 6 and 9, and 0
    // must be caught before the division. An enemy is made while count > j: 0.5 passes for j = 0
    // only, 2.7 for j = 0, 1 and 2, hence three.
    const Case cases[] = {
        {"every tick from the second", {1, 1}, {1, 1}, {0, 1, 1, 1, 1}},
        {"every third tick", {3, 3}, {1, 1}, {0, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {"interval drawing 0 never fires", {0, 0}, {1, 1}, {0, 0, 0, 0}},
        {"count (0, 0) spawns nothing", {1, 1}, {0, 0}, {0, 0, 0}},
        {"count (0.5, 0.5) spawns one", {1, 1}, {0.5f, 0.5f}, {0, 1, 1}},
        {"count (2.7, 2.7) spawns three", {1, 1}, {2.7f, 2.7f}, {0, 3}},
        {"interval truncated toward zero", {1.9f, 1.9f}, {1, 1}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level 0 allows only 10 live enemies, so those of earlier cases would soon block the
        // spawns counted here.
        for (eng::GameObject* g : spawned()) eng::destroyImmediate(g);
        tables({{entry(c.interval, c.count, {1, 1})}});
        for (std::size_t t = 0; t < c.perTick.size(); ++t) {
            spawner_->nGameTime = static_cast<std::int32_t>(t);
            std::size_t before = spawned().size();
            spawner_->generate();
            EXPECT_EQ(spawned().size() - before, c.perTick[t]) << "tick " << t;
        }
    }
}

TEST_F(SpawnerTest, RandomIntervalFiresWhenTheFreshDrawDividesTheTick) {
    tables({{entry({2, 4}, {1, 1}, {1, 1})}});
    spawner_->maxLimits.assign(38, 1000);  // no cap in the way
    eng::Random::seed(99);
    eng::Random r(99);
    for (std::int32_t t = 1; t <= 30; ++t) {
        spawner_->nGameTime = t;
        std::size_t before = spawned().size();
        spawner_->generate();
        // The interval is drawn on each tick, fired or not, so r must draw here before the test.
        // At t = 9 a 3 fires and a 2 does not; at t = 7 neither does.
        std::int32_t g = r.range(2, 4);
        bool fires = t % g == 0;
        if (fires) {
            // The draws of one enemy: count, kind, height, then the count that ends the loop.
            // Skipping one would put r out of step with the spawner for the remaining ticks.
            r.range(1.0f, 1.0f);
            r.range(1, 1);
            r.range(-0.05f, 0.05f);
            r.range(1.0f, 1.0f);
        }
        EXPECT_EQ(spawned().size() - before, fires ? 1u : 0u) << "tick " << t << ", draw " << g;
    }
}

TEST_F(SpawnerTest, WindEntriesCastTheWind) {
    auto* wind = eng::GameObject::create("wind").addComponent<PanelProbe>();
    tables({{entry({1, 1}, {5, 5}, {1, 1}, true)}});
    for (std::int32_t t = 1; t <= 3; ++t) {
        spawner_->nGameTime = t;
        spawner_->generate();
    }
    // The count of 5 plays no part for wind: three ticks give three casts, not 15, and no enemies
    // of kind 1.
    EXPECT_EQ(wind->winds, 3) << "each firing reaches the wind, sweeping or not";
    EXPECT_TRUE(spawned().empty());
}

TEST_F(SpawnerTest, ADecidedBattleSendsNothing) {
    tables({{entry({1, 1}, {1, 1}, {1, 1})}});
    spawner_->nGameTime = 1;
    GameData::getInstance().isLock = true;
    spawner_->generate();
    EXPECT_TRUE(spawned().empty());
    EXPECT_EQ(eng::MobileAds::logging()->count("showBanner"), 0u) << "not even the banner";
}

TEST_F(SpawnerTest, BadWaveDataIsLoggedAndSkipped) {
    spawner_->nGameTime = 1;
    spawner_->generate();
    spawner_->generate();
    EXPECT_EQ(eng::Log::count("LevelGenerator: no wave tables; nothing spawns"), 1u);

    // A kind outside 1..7 spawns nothing for that enemy; the rest of the tick goes on.
    tables({{entry({1, 1}, {2, 2}, {9, 9}), entry({1, 1}, {1, 1}, {7, 7})}});
    // Kind 9 is drawn for both enemies of the first entry and skipped, and the second entry still
    // sends its kind 7.
    spawner_->generate();
    auto got = spawned();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->name(), "gaint(Clone)");
    EXPECT_TRUE(eng::Log::containsPart("drew enemy kind 9, outside 1..7"));
    EXPECT_EQ(spawner_->createZombie(0), nullptr);
    EXPECT_EQ(spawner_->createZombie(8), nullptr);

    // A count range far too large is cut off instead of hanging the tick.
    for (eng::GameObject* g : spawned()) eng::destroyImmediate(g);
    // The live-enemy cap is raised out of the way. It is tested before the entry anyway, so the
    // limit per entry is what stops the billion.
    spawner_->maxLimits.assign(38, 100000);
    tables({{entry({1, 1}, {1e9f, 1e9f}, {1, 1})}});
    spawner_->generate();
    EXPECT_EQ(spawned().size(), static_cast<std::size_t>(LevelGenerator::kMaxSpawnsPerEntry));

    // Infinite and NaN ranges neither hang nor misbehave.
    for (eng::GameObject* g : spawned()) eng::destroyImmediate(g);
    // Casting NaN or infinity to an integer is undefined in C++, so these intervals have to be
    // caught before that. The first entry has a valid count, so its interval alone must stop it.
    tables({{entry({NAN, NAN}, {1, 1}, {1, 1}), entry({INFINITY, INFINITY}, {NAN, NAN}, {1, 1})}});
    spawner_->generate();
    EXPECT_TRUE(spawned().empty());

    // A missing template is logged.
    eng::destroyImmediate(eng::GameObject::find("wolf"));
    EXPECT_EQ(spawner_->createZombie(3), nullptr);
    EXPECT_TRUE(eng::Log::containsPart("no enemy template \"wolf\""));
}

TEST_F(SpawnerTest, FixedRecipesSpawnTheirEnemies) {
    spawner_->nGameTime = 0;
    spawner_->generateTest();
    auto got = spawned();
    ASSERT_TRUE(got.size() == 5 || got.size() == 6) << got.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]->name(), "zombie1(Clone)");
        EXPECT_NEAR(got[i]->transform().position().x, 6 + 0.3f * static_cast<float>(i), 1e-4f);
    }
    for (eng::GameObject* g : got) eng::destroyImmediate(g);
    spawner_->generateLevel0();
    EXPECT_EQ(spawned().size(), 1u) << "at t = 0 only the fixed enemy";
    // Every recipe runs over a long stretch of ticks without trouble and spawns enemies.
    auto* wind = eng::GameObject::create("wind").addComponent<PanelProbe>();
    LevelGenerator* s = spawner_;
    const std::function<void()> recipes[] = {[s] { s->generateLevel1(); }, [s] { s->generateLevel2(); },
                                             [s] { s->generateLevel3(); }, [s] { s->generateLevel4(); },
                                             [s] { s->generateLevel5(); }};
    for (const auto& recipe : recipes) {
        for (eng::GameObject* g : spawned()) eng::destroyImmediate(g);
        for (std::int32_t t = 0; t < 60; ++t) {
            s->nGameTime = t;
            recipe();
        }
        // Sixty ticks with at least one enemy each on average. This also shows that the recipes do
        // not apply the cap, which at level 0 would hold generate() back from 10 live enemies on.
        EXPECT_GE(spawned().size(), 60u);
    }
    EXPECT_GT(wind->winds, 0) << "level 5's recipe casts the wind";
    EXPECT_GT(eng::GameObject::findGameObjectsWithTag("enemy").size(), 0u);
}
