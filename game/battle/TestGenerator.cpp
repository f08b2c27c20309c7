/*
 * Runs a level's economy, hiring and outcome on top of the shared GameData. start() prepares the
 * scene and launches testGenerator(), which adds population and coins over time, while
 * createHero() turns coins into cloned heroes; both then message the top bar to redraw. In test
 * mode autoHero() takes the loop's place and hires by itself. gameWin() and gameFailed() close the
 * level through the isWin and isFail flags, which also guard against a contradictory second
 * ending.
 */
#include "game/battle/TestGenerator.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/services/SettingsStore.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"

namespace {

struct HeroKind {
    std::int32_t type;
    const char* tmpl;
    std::int32_t cost;
};

// Types 1111 and 1112 share the templates of types 1 and 2 but cost 0, so hiring through them
// leaves the coins as they are.
constexpr HeroKind kHeroes[] = {
    {1, "blademan", 20}, {2, "pistolman", 40}, {3, "bombman", 100}, {4, "gunman", 80},
    {5, "sawman", 200},  {1111, "blademan", 0}, {1112, "pistolman", 0},
};

}  // namespace

float TestGenerator::cameraSizeFor(int width, int height) {
    // The casts keep the fraction, since integer division would make 1024x768 and 1920x1080 both
    // 1. As floats they give 1.333, which is below kWideRatio and yields 2.3, and 1.778, which
    // yields 2.
    float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio < kWideRatio) return 2.3f;
    return 2.0f;
}

void TestGenerator::start() {
    GameManager& gm = GameManager::getInstance();
    startRoutine(testGenerator(), "testGenerator");

    if (eng::Camera* cam = eng::Camera::main()) {
        cam->orthographicSize = cameraSizeFor(eng::Screen::width(), eng::Screen::height());
    } else {
        eng::Log::warning("TestGenerator: no main camera to size");
    }

    // Moves this object up one level, making it a sibling of its former parent.
    if (eng::Transform* parent = transform().parent()) transform().setParent(parent->parent());

    panelTopBar = eng::GameObject::find("PanelTopBar");
    gm.CacheInterestial();

    const std::string& scene = eng::SceneManager::activeSceneName();
    if (scene == "Game") gm.playMusic("bgmusic", true);
    else if (scene == "MainMenu") gm.playMusic("bgsound", false);

    bg = eng::GameObject::find("bg");
    if (bg) bgStartPos = bg->transform().position();

    // Test mode stops the economy loop by the name it was started under. Automatic hires still
    // take their cost, and no timed income replaces it.
    if (isTesting) {
        GameData::getInstance().cLevel = -1;
        startRoutine(autoHero(), "autoHero");
        stopRoutine("testGenerator");
    }
}

void TestGenerator::refreshTopBar() {
    if (panelTopBar && panelTopBar->activeInHierarchy())
        eng::sendMessage(panelTopBar, "refreshView", {}, eng::SendMessageOptions::RequireReceiver);
}

eng::Routine TestGenerator::testGenerator() {
    GameData& d = GameData::getInstance();
    for (;;) {
        co_await eng::waitSeconds(1);
        nTime += 1;
        // The gap grows with each success: growth at 20 s makes it 40, growth at 40 s makes it 60,
        // so the steps stay 20 s apart. At the ceiling the gap stays as it is. A gap of 0 turns
        // growth off and must not reach the modulo.
        if (addPopuGap != 0 && nTime % addPopuGap == 0 && !maxPeople.empty()) {
            // With the six default entries, level 8 reads row 5 (120) and level -1 reads row 0
            // (20). The empty check above keeps the upper bound from becoming -1, which would be
            // below the lower bound that clamp is given.
            std::int32_t row = std::clamp<std::int32_t>(d.cLevel, 0, std::min<std::int32_t>(5, static_cast<std::int32_t>(maxPeople.size()) - 1));
            if (d.people < maxPeople[static_cast<std::size_t>(row)]) {
                d.people += 5;
                refreshTopBar();
                addPopuGap += 20;
            }
        }
        if (nTime % 5 == 0) {
            d.coin += 2;
            refreshTopBar();
        }
    }
}

eng::Routine TestGenerator::autoHero() {
    for (;;) {
        co_await eng::waitSeconds(4);
        createHero(eng::Random::Range(1, 6) == 5 ? 2 : 1);
    }
}

eng::GameObject* TestGenerator::createHero(std::int32_t heroType) {
    const HeroKind* kind = nullptr;
    for (const HeroKind& k : kHeroes)
        if (k.type == heroType) kind = &k;
    // An unknown type leaves before anything is cloned or paid.
    if (!kind) return nullptr;

    eng::GameObject* tmpl = eng::GameObject::find(kind->tmpl);
    if (!tmpl) {
        eng::Log::warning(std::string("TestGenerator: no hero template \"") + kind->tmpl + "\" in the scene");
        return nullptr;
    }
    eng::Vec3 pos = transform().position();
    pos.y += eng::Random::Range(-0.05f, 0.05f);
    eng::GameObject* hero = eng::instantiate(*tmpl, pos, eng::Quat::identity());
    if (!hero) return nullptr;
    eng::sendMessage(hero, "startMove", {}, eng::SendMessageOptions::DontRequireReceiver);
    hero->setName(std::string("new_") + kind->tmpl);
    // Paid only once the clone exists, so a hire that fails on the way costs nothing.
    GameData::getInstance().coin -= kind->cost;
    hero->setTag("Player");
    refreshTopBar();
    return hero;
}

void TestGenerator::gameWin() {
    GameData& d = GameData::getInstance();
    if (d.isFail) return;
    eng::SettingsStore& store = eng::SettingsStore::get();
    // Must read levelPassed before it is raised below. With both at 4, the win pays 3 crystals and
    // levelPassed becomes 5; winning level 4 again then pays 1.
    d.nCrystal += d.cLevel >= d.levelPassed ? 3 : 1;
    store.setInt("cystalnum", d.nCrystal);

    if (panelGameOver) panelGameOver->setActive(true);
    else eng::Log::warning("TestGenerator: no result panel (panelGameOver)");
    if (panelHighScore) panelHighScore->setActive(true);
    d.isWin = true;
    d.isFail = false;
    // Sent after the flags are set, so a panel that reads them while refreshing sees this outcome.
    if (panelGameOver) eng::sendMessage(panelGameOver, "refreshView");

    if (d.cLevel == d.levelPassed) {
        d.levelPassed += 1;
        store.setInt("levelPassed", d.levelPassed);
    }
    // Comes after both setInt calls, so the crystals and the progress are saved together.
    store.save();
    if (interstitialAdController) interstitialAdController->ShowAd();
    else eng::Log::warning("TestGenerator: no interstitial controller");
}

void TestGenerator::gameFailed() {
    GameData& d = GameData::getInstance();
    // Testing both flags makes a repeated or late failure do nothing. A failure writes nothing to
    // the store.
    if (d.isWin || d.isFail) return;
    if (panelGameOver) panelGameOver->setActive(true);
    else eng::Log::warning("TestGenerator: no result panel (panelGameOver)");
    d.isWin = false;
    d.isFail = true;
    if (panelGameOver) eng::sendMessage(panelGameOver, "refreshView");

    if (eng::Camera* cam = eng::Camera::main())
        eng::Tween::shakePosition(cam->transform(), 1.0f, eng::Vec3{1, 0, 0}).setEase(eng::Ease::InOutQuint);
    if (interstitialAdController) interstitialAdController->ShowAd();
    else eng::Log::warning("TestGenerator: no interstitial controller");
}

// Sends no message to the top bar; that comes with the next coin step or hire.
void TestGenerator::AddCoin() { GameData::getInstance().coin += 2000; }

// Changes the stored value only; levelPassed in GameData keeps what it holds.
void TestGenerator::setLevel(std::int32_t level) { eng::SettingsStore::get().setInt("levelPassed", level); }

void TestGenerator::resetPos() {
    if (bg) bg->transform().setPosition(bgStartPos);
}
