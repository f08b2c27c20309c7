/*
 * Spawns the enemies of a level on a timer. The routine calls generate, which leaves early on the
 * game lock, missing tables or a reached cap, then walks the level's entries and hands each drawn
 * kind to createZombie. The tick counter nGameTime advances only in the routine, so calling
 * generate or a recipe by hand works on the current tick. The generateLevel recipes share
 * createZombie and nGameTime but use neither the tables nor the lock and cap tests.
 */
#include "game/battle/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/Ads.h"
#include "game/battle/GameData.h"

namespace {

struct EnemyKind {
    const char* tmpl;
    float jitter;
};

// Indexed by enemy kind minus 1, so the order gives the wave data its meaning: kind 4 is
// "thrower". A new row also needs the 1..7 tests in createZombie and generate widened.
constexpr EnemyKind kEnemies[] = {
    {"zombie1", 0.05f}, {"faster", 0.05f}, {"wolf", 0.05f},  {"thrower", 0.1f},
    {"ghost", 0.05f},   {"exploder", 0.05f}, {"gaint", 0.05f},
};

// Truncation toward zero that stays defined for any real (NaN reads as 0).
std::int32_t truncate(float v) {
    if (std::isnan(v)) return 0;
    // The float constant rounds to 2147483648, so what passes both bounds fits the cast, which is
    // undefined for values outside the int range.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

void moveX(eng::GameObject* obj, float dx) {
    if (!obj || dx == 0) return;
    eng::Vec3 p = obj->transform().position();
    p.x += dx;
    obj->transform().setPosition(p);
}

}  // namespace

// One cap per level index, 38 in all: 10 to 60 for levels 0 to 4, 100 for 5 to 12, 110 for 13 to
// 16, and so on up to 150 for 33 to 37.
std::vector<std::int32_t> LevelGenerator::defaultLimits() {
    std::vector<std::int32_t> v{10, 20, 30, 40, 60};
    v.insert(v.end(), 8, 100);
    v.insert(v.end(), 4, 110);
    v.insert(v.end(), 6, 120);
    v.insert(v.end(), 5, 130);
    v.insert(v.end(), 5, 140);
    v.insert(v.end(), 5, 150);
    return v;
}

std::int32_t LevelGenerator::drawInt(eng::Vec2 range) { return eng::Random::Range(truncate(range.x), truncate(range.y)); }

// With no tables this gives 0, which is then no valid index; generate tests for empty tables
// first.
std::int32_t LevelGenerator::rowFor(std::int32_t level) const {
    return std::clamp(level, 0, std::max(0, levelCount() - 1));
}

std::int32_t LevelGenerator::capFor(std::int32_t level) const {
    if (level == -1) return 20;
    // A cap of 0 stops the spawning in generate, since a live count of 0 already reaches it.
    if (maxLimits.empty()) return 0;
    std::int32_t last = static_cast<std::int32_t>(maxLimits.size()) - 1;
    // Clamped again because maxLimits may be shorter than the wave tables; its last cap then
    // serves the remaining levels.
    return maxLimits[static_cast<std::size_t>(std::clamp(rowFor(level), 0, last))];
}

void LevelGenerator::start() {
    if (auto_) startRoutine(zombieGenerator(), "zombieGenerator");
}

eng::Routine LevelGenerator::zombieGenerator() {
    co_await eng::waitSeconds(static_cast<float>(genGap));
    for (;;) {
        // The counter rises after generate, so the first tick runs at 0, where no entry fires.
        // With genGap 5 the earliest spawn comes after 10 seconds. Locked and capped ticks are
        // counted too.
        generate();
        nGameTime += 1;
        co_await eng::waitSeconds(static_cast<float>(genGap));
    }
}

void LevelGenerator::generate() {
    GameData& d = GameData::getInstance();
    if (d.isLock) return;
    eng::MobileAds::showBanner(eng::AdSize::Banner, eng::AdPosition::Bottom);
    std::size_t live = eng::GameObject::findGameObjectsWithTag("enemy").size();
    if (danhSachWave.empty()) {
        if (!warnedNoTables_) eng::Log::warning("LevelGenerator: no wave tables; nothing spawns");
        warnedNoTables_ = true;
        return;
    }
    std::int32_t row = rowFor(d.cLevel);
    std::int32_t cap = capFor(d.cLevel);
    if (static_cast<std::int64_t>(live) >= cap) return;

    // Copy: a spawned enemy's callbacks may change the tables.
    const std::vector<ThongTinWave> entries = danhSachWave[static_cast<std::size_t>(row)].danhSachWaveInLevel;
    for (const ThongTinWave& e : entries) {
        // Drawn anew at each tick, so an entry has no fixed period: range (3, 6) at tick 12 fires
        // on a draw of 3 or 4 but not 5.
        std::int32_t g = drawInt(e.ThoiGianTaoWave);
        if (nGameTime < 1 || g == 0 || nGameTime % g != 0) continue;
        if (e.LaPhepThuat) {
            eng::sendMessage(eng::GameObject::find("wind"), "startMove");
            continue;
        }
        int j = 0;
        // The count is redrawn before each spawn. With (2, 5) two enemies are certain, a fourth
        // needs a draw above 3, and a fifth is the last, since no draw exceeds 5.
        while (eng::Random::Range(e.SoLuongQuan.x, e.SoLuongQuan.y) > static_cast<float>(j)) {
            if (j >= kMaxSpawnsPerEntry) {
                eng::Log::warning("LevelGenerator: a wave entry asked for more than " + std::to_string(kMaxSpawnsPerEntry) +
                                  " enemies in one tick; the rest are skipped");
                break;
            }
            std::int32_t kind = drawInt(e.LoaiQuan);
            eng::GameObject* z = createZombie(kind);
            // A missing template was already logged by createZombie, so just the bad kind is
            // reported here.
            if (!z && (kind < 1 || kind > 7))
                eng::Log::warning("LevelGenerator: wave entry of level " + std::to_string(row) + " drew enemy kind " +
                                  std::to_string(kind) + ", outside 1..7; skipped");
            moveX(z, -0.1f * static_cast<float>(j));
            // Advances after a failed spawn as well; otherwise an entry with a bad kind could loop
            // without end.
            j += 1;
        }
    }
}

eng::GameObject* LevelGenerator::createZombie(std::int32_t zombieType) {
    if (zombieType < 1 || zombieType > 7) return nullptr;
    const EnemyKind& kind = kEnemies[zombieType - 1];
    eng::GameObject* tmpl = eng::GameObject::find(kind.tmpl);
    if (!tmpl) {
        eng::Log::warning(std::string("LevelGenerator: no enemy template \"") + kind.tmpl + "\" in the scene");
        return nullptr;
    }
    eng::Vec3 pos = transform().position();
    pos.y += eng::Random::Range(-kind.jitter, kind.jitter);
    eng::GameObject* z = eng::instantiate(*tmpl, pos, eng::Quat::identity());
    if (!z) return nullptr;
    eng::sendMessage(z, "startMove");
    // The tag is what makes generate count this enemy towards the cap.
    z->setTag("enemy");
    return z;
}

// ---- fixed recipes ----

void LevelGenerator::spawnGroup(std::int32_t count, std::int32_t kindFrom, std::int32_t kindTo, float step) {
    for (std::int32_t i = 0; i < count; ++i) {
        eng::GameObject* z = createZombie(eng::Random::Range(kindFrom, kindTo));
        moveX(z, step * static_cast<float>(i));
    }
}

namespace {
// Whether a row "every <interval drawn from [a, b)> ticks" fires at tick t.
bool every(std::int32_t t, std::int32_t a, std::int32_t b) {
    std::int32_t g = eng::Random::Range(a, b);
    return t > 0 && g != 0 && t % g == 0;
}
bool everyFixed(std::int32_t t, std::int32_t g) { return t > 0 && g != 0 && t % g == 0; }
}  // namespace

void LevelGenerator::generateTest() { spawnGroup(eng::Random::Range(5, 7), 1, 2, 0.3f); }

void LevelGenerator::generateLevel0() {
    std::int32_t t = nGameTime;
    createZombie(1);
    if (every(t, 10, 20)) spawnGroup(eng::Random::Range(1, 4), 1, 2, -0.1f);
    if (every(t, 8, 12)) spawnGroup(eng::Random::Range(1, 3), 2, 3, 0);
}

void LevelGenerator::generateLevel1() {
    std::int32_t t = nGameTime;
    spawnGroup(eng::Random::Range(1, 3), 1, 2, 0);
    if (every(t, 8, 12)) spawnGroup(eng::Random::Range(8, 12), 1, 2, 0.1f);
    if (every(t, 4, 8)) spawnGroup(eng::Random::Range(1, 4), 2, 4, 0.1f);
    if (every(t, 6, 15)) spawnGroup(eng::Random::Range(1, 3), 3, 4, 0.1f);
}

void LevelGenerator::generateLevel2() {
    std::int32_t t = nGameTime;
    bool late = GameData::getInstance().timeelaspe > 40;
    spawnGroup(eng::Random::Range(1, 3), 1, late ? 4 : 2, 0);
    if (every(t, 5, 12)) spawnGroup(eng::Random::Range(5, 8), 1, 2, 0.1f);
    if (every(t, 15, 30)) spawnGroup(eng::Random::Range(15, 20), 1, 4, 0.1f);
    if (every(t, 6, 8)) spawnGroup(1, 4, 5, 0.1f);
}

void LevelGenerator::generateLevel3() {
    std::int32_t t = nGameTime;
    bool late = GameData::getInstance().timeelaspe > 40;
    // Integer division adds one enemy per 20 ticks: tick 45 gives 3 or 4.
    std::int32_t n = eng::Random::Range(1, 3) + t / 20;
    for (std::int32_t i = 0; i < n; ++i) moveX(createZombie(eng::Random::Range(1, late ? 4 : 2)), 0.1f);
    if (every(t, 5, 12)) spawnGroup(eng::Random::Range(5, 8), 1, 2, 0.1f);
    if (every(t, 15, 30)) spawnGroup(eng::Random::Range(15, 20), 1, 4, 0.1f);
    if (every(t, 6, 8)) spawnGroup(eng::Random::Range(1, 4), 3, 5, 0.1f);
    if (everyFixed(t, 5)) spawnGroup(eng::Random::Range(2, 4), 5, 6, 0.1f);
    // The interval shrinks by 2 each 20 ticks down to 5: it is 14 at ticks 60 to 79, so tick 70
    // fires, and 5 from tick 160 on.
    if (everyFixed(t, std::max(5, 20 - 2 * (t / 20)))) spawnGroup(1, 7, 8, 0.1f);
}

void LevelGenerator::generateLevel4() {
    std::int32_t t = nGameTime;
    bool late = GameData::getInstance().timeelaspe > 40;
    // The steady group grows by one per 10 ticks: tick 35 gives 5 or 6 enemies.
    spawnGroup(eng::Random::Range(2, 4) + t / 10, 1, late ? 4 : 2, 0.1f);
    if (every(t, 5, 12)) spawnGroup(eng::Random::Range(6, 8), 1, 2, 0.1f);
    if (every(t, 15, 30)) spawnGroup(eng::Random::Range(15, 20), 1, 4, 0.1f);
    if (every(t, 6, 12)) spawnGroup(eng::Random::Range(1, 4), 3, 5, 0.1f);
    if (every(t, 4, 10)) spawnGroup(1, 6, 7, 0.1f);
    if (everyFixed(t, std::max(5, 20 - 2 * (t / 20)))) spawnGroup(eng::Random::Range(1, 3), 7, 8, 0.1f);
}

void LevelGenerator::generateLevel5() {
    std::int32_t t = nGameTime;
    bool late = GameData::getInstance().timeelaspe > 40;
    spawnGroup(eng::Random::Range(2, 4) + t / 10, 1, late ? 4 : 2, 0.1f);
    if (every(t, 5, 12)) spawnGroup(eng::Random::Range(6, 8), 1, 2, 0.1f);
    if (every(t, 10, 30)) spawnGroup(eng::Random::Range(10, 20), 1, 4, 0.1f);
    if (every(t, 10, 15)) eng::sendMessage(eng::GameObject::find("wind"), "startMove");
    if (every(t, 4, 10)) spawnGroup(eng::Random::Range(1, 5), 4, 7, 0.1f);
    if (everyFixed(t, std::max(5, 20 - 2 * (t / 20)))) spawnGroup(eng::Random::Range(1, 3), 7, 8, 0.1f);
}
