/*
 * Plays clips on audio sources added to one lasting object, and steps back a screen on Escape. The
 * first object to start claims `instance` and launches the recycling routine. PlayAudioClip fills
 * the list that this routine trims.
 */
#include "game/battle/musicScript.h"

#include "engine/base/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"

void musicScript::start() {
    // A duplicate leaves before it starts a routine of its own.
    if (instance) {
        eng::destroy(gameObject());
        return;
    }
    instance = &gameObject();
    eng::dontDestroyOnLoad(gameObject());
    asgroups.clear();
    startRoutine(recycle(), "recycle");
}

void musicScript::update() {
    if (!eng::Input::getKeyDown(eng::KeyCode::Escape)) return;
    eng::Time::setTimeScale(1);
    const std::string& scene = eng::SceneManager::activeSceneName();
    eng::Log::info(scene);
    if (scene == "level") eng::SceneManager::loadScene("LevelMenu");
    else if (scene == "LevelMenu") eng::SceneManager::loadScene("MainMenu");
}

eng::AudioSource* musicScript::PlayAudioClip(const eng::AudioClipPtr& clip, bool isloop) {
    if (!clip) return nullptr;
    if (isloop) {
        for (eng::AudioSource* s : gameObject().getComponentsInChildren<eng::AudioSource>()) {
            eng::AudioClipPtr c = s->clip();
            if (c && c->name() == clip->name()) {
                s->play();
                return s;
            }
        }
    }
    auto* s = gameObject().addComponent<eng::AudioSource>();
    s->playOnAwake = false;
    s->setClip(clip);
    s->minDistance = 1;
    s->maxDistance = 50;
    s->rolloffMode = eng::AudioRolloffMode::Linear;
    s->loop = isloop;
    s->play();
    // Looped sources stay out of the list, so recycling cannot destroy one that a later call would
    // restart.
    if (!isloop) asgroups.emplace_back(s);
    return s;
}

eng::Routine musicScript::recycle() {
    for (;;) {
        co_await eng::waitSeconds(0.1f);
        // Sources already destroyed are dropped first, so the count covers living ones only.
        std::erase_if(asgroups, [](const eng::Ref<eng::AudioSource>& s) { return !s; });
        if (asgroups.size() <= kRecycleAbove) continue;
        // With 31 sources the oldest 15 go and 16 stay; with exactly 30 nothing happens.
        for (std::size_t i = 0; i < kRecycleBatch; ++i) eng::destroy(asgroups[i].get());
        asgroups.erase(asgroups.begin(), asgroups.begin() + static_cast<std::ptrdiff_t>(kRecycleBatch));
    }
}
