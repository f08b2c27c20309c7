#pragma once
// Debug hooks for on-screen test controls (scene bindings call them): win the level, make an enemy
// or a hero by kind, toggle the camera list and the info objects.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "game/battle/LevelGenerator.h"
#include "game/battle/TestGenerator.h"

class ApiTest : public eng::Component {
public:
    eng::Ref<::TestGenerator> TestGenerator;
    eng::Ref<::LevelGenerator> LevelGenerator;
    eng::Ref<eng::GameObject> listCamera;
    std::vector<eng::Ref<eng::GameObject>> listThongTin;

    static void describe(eng::TypeBuilder<ApiTest>& t) {
        t.field("TestGenerator", &ApiTest::TestGenerator)
            .field("LevelGenerator", &ApiTest::LevelGenerator)
            .field("listCamera", &ApiTest::listCamera)
            .field("listThongTin", &ApiTest::listThongTin);
        t.handler("WinGame", &ApiTest::WinGame)
            .handler("createEnemy", &ApiTest::createEnemy)
            .handler("createHero", &ApiTest::createHero)
            .handler("ToggleListCamera", &ApiTest::ToggleListCamera)
            .handler("toggleListThongTin", &ApiTest::toggleListThongTin);
    }

    void WinGame();
    void createEnemy(std::int32_t index);
    void createHero(std::int32_t index);
    void ToggleListCamera();
    void toggleListThongTin();
};
