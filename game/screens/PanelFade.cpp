/*
 * Runs the fade as a small state machine: returnTitle arms it, fixedUpdate moves the alpha, full
 * black starts the load, and update watches for a load that came to nothing. Starting one fade
 * clears the flag of the other, so the two never pull the alpha in opposite directions. The alpha
 * is kept in the cover image itself, so without an image no fade advances and no scene loads.
 */
#include "game/screens/PanelFade.h"

#include "engine/base/Log.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/screens/ScreenUtil.h"

const char* PanelFade::sceneFor(std::int32_t code) {
    switch (code) {
        case -1: return "Game";
        case 1: return "MainMenu";
        case 2: return "LevelMenu";
        case 3: return "Game";
        default: return nullptr;
    }
}

void PanelFade::init() {
    if (eng::UIImage* own = getComponent<eng::UIImage>()) image = own;
    isFadeIn = false;
    isFadeOut = false;
    if (image) image->setEnabled(false);
}

void PanelFade::setAlpha(float a) {
    if (image) image->color = eng::Color{0, 0, 0, a};
}

void PanelFade::returnTitle(std::int32_t cType) {
    // Ends the watch on an earlier load; otherwise update could take that load for failed and fade
    // out in the middle of this new darkening.
    loading_ = false;
    GameManager::getInstance().stopAllSFX();
    returnType = cType;
    fadeIn();
}

void PanelFade::fadeIn() {
    if (!image) image = getComponent<eng::UIImage>();
    if (image) image->setEnabled(true);
    isFadeIn = true;
    isFadeOut = false;
    setAlpha(0);
}

void PanelFade::fadeOut() {
    if (!image) image = getComponent<eng::UIImage>();
    if (image) image->setEnabled(true);
    isFadeIn = false;
    isFadeOut = true;
    setAlpha(1);
}

void PanelFade::exit() { screens::setActive(panelExit, true); }

void PanelFade::fixedUpdate() {
    if (!image) return;
    if (isFadeOut) {
        float a = image->color.a - kStep;
        setAlpha(a);
        // Steps of 0.02 need not land exactly on 0 in single precision, so the first value at or
        // below 0 ends the fade and is set to 0.
        if (a <= 0) {
            setAlpha(0);
            isFadeOut = false;
            image->setEnabled(false);
        }
    }
    if (isFadeIn) {
        float a = image->color.a + kStep;
        setAlpha(a);
        if (a >= 1) {
            setAlpha(1);
            isFadeIn = false;
            // Runs before the load's outcome is known, so the per-level state is reset even if
            // this scene stays.
            GameData::getInstance().init();
            loadByReturnType();
        }
    }
}

void PanelFade::loadByReturnType() {
    const char* scene = sceneFor(returnType);
    if (!scene) {
        eng::Log::info("PanelFade: return code " + std::to_string(returnType) + " loads no scene");
        return;
    }
    bool asked = true;
    if (returnType == 3) {
        asked = eng::SceneManager::loadScene(scene);
    } else {
        load_ = eng::SceneManager::loadSceneAsync(scene);
        // Catches only a load refused at once; one that fails later is noticed by update through
        // `loading_`.
        asked = !load_->failed();
    }
    loading_ = asked;
    if (!asked) fadeOut();  // not in the build list (logged): stay on this scene
}

void PanelFade::update() {
    // A successful load replaces this scene, and this fader with it. Still here once nothing is
    // pending means the load failed (logged by the scene manager): show this scene again.
    if (!loading_ || eng::SceneManager::loadPending()) return;
    // Cleared first so that fadeOut starts once; repeated every frame, it would keep putting the
    // alpha back to 1.
    loading_ = false;
    fadeOut();
}
