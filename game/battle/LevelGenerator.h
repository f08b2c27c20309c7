#pragma once
// The enemy spawner on the enemy base "enemy". Disabled in the scene until a level starts; then
// every `genGap` seconds (game time) it runs one tick over the level's wave table: each entry draws
// a fresh interval and fires when the tick count is a multiple of it; a firing entry casts the wind
// ("startMove" to "wind") or spawns a random number of enemies of random kinds. Nothing spawns while
// the live enemies (objects tagged "enemy") reach the level's cap, tested once per tick.
//
// The number of entries of `danhSachWave` is the number of levels. A level beyond the tables plays
// the last table under that table's cap. Missing data (no tables, a kind outside 1..7, a missing
// template) is logged and skipped. One entry spawns at most kMaxSpawnsPerEntry enemies per tick, so a
// mistyped count range cannot hang the game.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"

class LevelGenerator : public eng::Component {
public:
    // One wave entry. Integer ranges draw from x up to y - 1 (both truncated toward zero; x when
    // equal); the count range draws reals from x to y inclusive.
    struct ThongTinWave {
        eng::Vec2 ThoiGianTaoWave;  // interval, in ticks
        bool LaPhepThuat = false;   // casts the wind instead of spawning
        eng::Vec2 SoLuongQuan;      // count
        eng::Vec2 LoaiQuan;         // enemy kind

        static void describe(eng::RecordBuilder<ThongTinWave>& r) {
            r.field("ThoiGianTaoWave", &ThongTinWave::ThoiGianTaoWave)
                .field("LaPhepThuat", &ThongTinWave::LaPhepThuat)
                .field("SoLuongQuan", &ThongTinWave::SoLuongQuan)
                .field("LoaiQuan", &ThongTinWave::LoaiQuan);
        }
    };

    // The wave entries of one level.
    struct ThongTinWaves {
        std::vector<ThongTinWave> danhSachWaveInLevel;

        static void describe(eng::RecordBuilder<ThongTinWaves>& r) {
            r.field("danhSachWaveInLevel", &ThongTinWaves::danhSachWaveInLevel);
        }
    };

    static constexpr int kMaxSpawnsPerEntry = 500;

    std::vector<ThongTinWaves> danhSachWave;
    bool auto_ = true;  // "auto" in scene data
    std::int32_t genGap = 5;
    std::vector<std::int32_t> maxLimits = defaultLimits();
    std::int32_t nGameTime = 0;

    static void describe(eng::TypeBuilder<LevelGenerator>& t) {
        t.field("danhSachWave", &LevelGenerator::danhSachWave)
            .field("auto", &LevelGenerator::auto_)
            .field("genGap", &LevelGenerator::genGap)
            .field("maxLimits", &LevelGenerator::maxLimits)
            .field("nGameTime", &LevelGenerator::nGameTime);
        t.handler("createZombie", &LevelGenerator::createZombie)
            .handler("generate", &LevelGenerator::generate)
            .handler("generateTest", &LevelGenerator::generateTest)
            .handler("generateLevel0", &LevelGenerator::generateLevel0)
            .handler("generateLevel1", &LevelGenerator::generateLevel1)
            .handler("generateLevel2", &LevelGenerator::generateLevel2)
            .handler("generateLevel3", &LevelGenerator::generateLevel3)
            .handler("generateLevel4", &LevelGenerator::generateLevel4)
            .handler("generateLevel5", &LevelGenerator::generateLevel5);
    }

    void start() override;

    eng::Routine zombieGenerator();
    void generate();
    eng::GameObject* createZombie(std::int32_t zombieType);

    // Fixed recipes kept for scene bindings and debugging.
    void generateTest();
    void generateLevel0();
    void generateLevel1();
    void generateLevel2();
    void generateLevel3();
    void generateLevel4();
    void generateLevel5();

    // The number of levels (wave tables).
    std::int32_t levelCount() const { return static_cast<std::int32_t>(danhSachWave.size()); }
    // The cap on live enemies for a level (test mode -1: 20), by the clamped table index.
    std::int32_t capFor(std::int32_t level) const;
    // The wave table index a level plays.
    std::int32_t rowFor(std::int32_t level) const;

    static std::vector<std::int32_t> defaultLimits();
    // An integer draw over a range of reals: x up to y - 1, both truncated toward zero.
    static std::int32_t drawInt(eng::Vec2 range);

private:
    // Spawns `count` enemies of kinds drawn from [kindFrom, kindTo) at x offsets `step` × index.
    void spawnGroup(std::int32_t count, std::int32_t kindFrom, std::int32_t kindTo, float step);
    bool warnedNoTables_ = false;
};
