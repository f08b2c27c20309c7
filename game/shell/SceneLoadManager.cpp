/*
 * Runs scene loads for all loaders through one shared operation. Both public forms and the
 * automatic load in `start` end in `LoadSceneAsyncProcess`, which checks the request, plays the
 * closing effects, starts the load and leaves `track` to follow it frame by frame.
 */
#include "game/shell/SceneLoadManager.h"

#include "engine/base/Log.h"

namespace {
// A finished operation stays here until the next load replaces it, so `loading` must test `isDone`
// as well as the pointer.
std::shared_ptr<eng::SceneLoadOperation>& inFlight() {
    static std::shared_ptr<eng::SceneLoadOperation> op;
    return op;
}
}  // namespace

bool SceneLoadManager::loading() {
    auto& op = inFlight();
    return op && !op->isDone();
}

void SceneLoadManager::resetForTests() { inFlight().reset(); }

void SceneLoadManager::start() {
    if (instance) return;  // a copy in a later scene stays idle
    instance = this;
    if (autoLoadScene) LoadSceneAsyncProcess(sceneName);
    eng::dontDestroyOnLoad(gameObject());
}

void SceneLoadManager::LoadSceneAsync(std::string_view name) { LoadSceneAsyncProcess(std::string(name)); }

void SceneLoadManager::LoadSceneAsync(std::int32_t sceneIndex) {
    eng::Log::info("LoadSceneAsync:" + std::to_string(sceneIndex));
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. With
    // one loaded scene, index 0 passes and 1 is refused.
    if (sceneIndex < 0 || static_cast<std::size_t>(sceneIndex) >= eng::SceneManager::sceneCount()) {
        eng::Log::error("SceneLoadManager: no loaded scene at index " + std::to_string(sceneIndex) +
                        "; nothing loads");
        return;
    }
    // The engine holds one loaded scene at a time: index 0 is the active one.
    std::string name = eng::SceneManager::activeSceneName();
    eng::Log::info(name);
    // Index 0 therefore loads the active scene again.
    LoadSceneAsyncProcess(name);
}

bool SceneLoadManager::LoadSceneAsyncProcess(const std::string& name) {
    if (loading()) {
        eng::Log::warning("SceneLoadManager: the load of '" + inFlight()->sceneName() +
                          "' is still running; '" + name + "' is ignored");
        return false;
    }
    if (!eng::BuildSettings::contains(name)) {
        eng::Log::error("SceneLoadManager: scene '" + name + "' is not in the build list; nothing loads");
        return false;
    }
    for (auto& player : Close)
        if (player) player->play();
    eng::Log::info("sceneName:" + name);
    auto op = eng::SceneManager::loadSceneAsync(name);
    op->allowSceneActivation = true;
    inFlight() = op;
    // `track` takes the pointer by value, so the coroutine keeps the operation alive even if
    // `inFlight` is reset meanwhile.
    startRoutine(track(op), "LoadSceneAsyncProcess");
    return true;
}

eng::Routine SceneLoadManager::track(std::shared_ptr<eng::SceneLoadOperation> op) {
    while (!op->isDone()) {
        // A progress of 0.5 shows as 0.4; the last fifth is filled only when the load is done.
        if (Slider) Slider->setValue(op->progress() * 0.8f);
        co_await eng::nextFrame();
    }
    // A failed load also counts as done, so the bar fills before the error is logged.
    if (Slider) Slider->setValue(1.0f);
    op->allowSceneActivation = true;
    if (op->failed()) eng::Log::error("SceneLoadManager: loading '" + op->sceneName() + "' failed: " + op->error());
}
