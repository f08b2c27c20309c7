// The busiest battle replayed: the Game scene with both sides held at their caps (150 enemies of
// the seven kinds, 135 heroes of the five), at time scale 3, from a fixed seed. The same seed must
// give the same battle, unit for unit: every checkpoint's positions (bit for bit) and the running
// result (kills, heroes lost, score, rage). The recorded trace below was taken on the engine before
// its target scans, physics step and drawing were made faster; those changes must not move a unit.
// A deliberate change of a game rule changes the trace: re-record it with
// BASEKEEP_PRINT_BATTLE_TRACE=1 and say why in the commit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Ui.h"
#include "game/GameRegistry.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/LevelGenerator.h"
#include "game/battle/TestGenerator.h"
#include "game/battle/enemy/EnemyBase.h"
#include "game/battle/hero/HeroBase.h"
#include "game/battle/musicScript.h"
#include "tests/support/GameTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kEnemies = 150;
constexpr int kHeroes = 135;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 360;      // six seconds at 60 frames a second, eighteen of battle
constexpr int kCheckEvery = 30;

struct Checkpoint {
    int frame;
    int enemies, heroes;  // alive
    int kills, heroesLost, score, rage;
    std::uint64_t positions;  // digest of every live unit's position, in scene order
    bool operator==(const Checkpoint&) const = default;
};

void PrintTo(const Checkpoint& c, std::ostream* os) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "{%d, %d, %d, %d, %d, %d, %d, 0x%016llxULL}", c.frame, c.enemies, c.heroes, c.kills,
                  c.heroesLost, c.score, c.rage, static_cast<unsigned long long>(c.positions));
    *os << buf;
}

struct Digest {
    std::uint64_t h = 1469598103934665603ULL;
    void add(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    }
    void add(float v) { add(&v, sizeof v); }
};

template <class T>
int alive() {
    int n = 0;
    for (T* u : eng::findObjectsOfType<T>())
        if (u->enabled() && !u->isDead) ++n;  // the templates wait with their behaviour off
    return n;
}

template <class T>
void addPositions(Digest& d) {
    for (T* u : eng::findObjectsOfType<T>()) {
        if (!u->enabled() || u->isDead) continue;
        eng::Vec3 p = u->transform().position();
        d.add(p.x);
        d.add(p.y);
    }
}

class BattleReplay : public testing::Test {
protected:
    static void SetUpTestSuite() { basekeep_test::installForGameScenes(); }
    void TearDown() override {
        eng::Time::setTimeScale(1);
        eng::Engine::reset();
    }

    static GameData& gd() { return GameData::getInstance(); }

    // Both sides back to their caps, the kinds in turn.
    static void topUp(int& nextEnemy, int& nextHero) {
        auto* spawner = eng::findObjectOfType<LevelGenerator>();
        auto* driver = eng::findObjectOfType<TestGenerator>();
        ASSERT_NE(spawner, nullptr);
        ASSERT_NE(driver, nullptr);
        for (int n = alive<EnemyBase>(); n < kEnemies; ++n) spawner->createZombie(1 + nextEnemy++ % 7);
        for (int n = alive<HeroBase>(); n < kHeroes; ++n) {
            driver->createHero(1 + nextHero++ % 5);
            gd().nPeople += 1;
        }
        gd().coin = 1000000;
    }

    static std::vector<Checkpoint> play(std::uint64_t seed) {
        std::vector<Checkpoint> trace;
        basekeep_test::freshGame("battle-replay");
        eng::Random::seed(seed);
        gd().init();
        gd().isLock = true;  // a decided level: the player's base ignores blows and the battle goes on
        auto r = eng::SceneManager::loadSceneNow("Game");
        EXPECT_TRUE(r) << r.error;
        if (!r) return trace;
        eng::Engine::runFrames(2, kFrame);
        int nextEnemy = 0, nextHero = 0;
        const int score0 = gd().unitScore;
        topUp(nextEnemy, nextHero);
        eng::Engine::runFrames(1, kFrame);
        eng::Time::setTimeScale(3);
        for (int frame = 1; frame <= kFrames; ++frame) {
            topUp(nextEnemy, nextHero);
            eng::Engine::runFrame(kFrame);
            if (frame % kCheckEvery) continue;
            Digest d;
            addPositions<EnemyBase>(d);
            addPositions<HeroBase>(d);
            trace.push_back({frame, alive<EnemyBase>(), alive<HeroBase>(), gd().enemyKilled, gd().heroDied,
                             gd().unitScore - score0, gd().rage, d.h});
        }
        for (const eng::LogLine& l : eng::Log::linesAtLeast(eng::LogLevel::Error)) ADD_FAILURE() << l.text;
        return trace;
    }
};

// Recorded on the engine before the speed work, seed 7.
const std::vector<Checkpoint> kRecorded = {
    {30, 150, 135, 0, 0, 0, 0, 0xc1fe23abfaa11d96ULL},
    {60, 150, 135, 32, 0, 8500, 1170, 0x53e9a8d192c2ff72ULL},
    {90, 150, 135, 44, 0, 10900, 1530, 0x445b01bce8e9b061ULL},
    {120, 150, 135, 98, 0, 23300, 3090, 0xcde44171a929f54dULL},
    {150, 150, 135, 99, 54, 83000, 3130, 0x324be15debe2ed49ULL},
    {180, 150, 135, 148, 55, 93200, 4260, 0xbfb8fb7e39a723fdULL},
    {210, 150, 135, 164, 61, 103600, 4950, 0x23d03596ba03b5d5ULL},
    {240, 150, 135, 181, 64, 110950, 5575, 0x59818b93d350eff0ULL},
    {270, 150, 135, 221, 140, 161100, 6720, 0x25d33c73bccfb609ULL},
    {300, 150, 135, 237, 140, 166300, 7300, 0x97630ee852d8315aULL},
    {330, 150, 118, 249, 179, 181000, 7820, 0x2d25ae41cd1b3871ULL},
    {360, 150, 135, 263, 224, 243050, 8335, 0xfd53e919ccded928ULL},
};

TEST_F(BattleReplay, TheSameSeedGivesTheSameBattleAsRecorded) {
    std::vector<Checkpoint> first = play(7);
    if (std::getenv("BASEKEEP_PRINT_BATTLE_TRACE"))
        for (const Checkpoint& c : first) {
            PrintTo(c, &std::cout);
            std::cout << ",\n";
        }
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kFrames / kCheckEvery));
    // The battle really is busy: both sides fight and lose units all along.
    EXPECT_GT(first.back().kills, 100);
    EXPECT_GT(first.back().heroesLost, 50);  // killed, or gone past the enemy base
    EXPECT_EQ(first, kRecorded) << "the battle differs from the recorded one (see the first differing checkpoint)";

    // Run again in the same process, after everything was reset: the same battle.
    EXPECT_EQ(play(7), first);
    // And another seed plays another battle (the seed reaches the game).
    EXPECT_NE(play(8), first);
}

}  // namespace
