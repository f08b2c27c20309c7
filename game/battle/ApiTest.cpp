/*
 * Forwards test-control events to the level's drivers and scene objects; an unset reference gives
 * a warning or is skipped.
 */
#include "game/battle/ApiTest.h"

#include "engine/base/Log.h"

void ApiTest::WinGame() { eng::sendMessage(eng::GameObject::find("GameMain"), "gameWin"); }

void ApiTest::createEnemy(std::int32_t index) {
    if (LevelGenerator) LevelGenerator->createZombie(index);
    else eng::Log::warning("ApiTest: no spawner set");
}

void ApiTest::createHero(std::int32_t index) {
    if (TestGenerator) TestGenerator->createHero(index);
    else eng::Log::warning("ApiTest: no level driver set");
}

void ApiTest::ToggleListCamera() {
    if (listCamera) listCamera->setActive(!listCamera->activeSelf());
}

// Each object flips from its own state, so a list with mixed states stays mixed.
void ApiTest::toggleListThongTin() {
    for (const auto& o : listThongTin)
        if (o) o->setActive(!o->activeSelf());
}
