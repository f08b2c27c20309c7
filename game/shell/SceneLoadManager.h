#pragma once
// The scene loader: loads a scene asynchronously behind an optional progress bar, playing the
// `Close` feedback players first. The first loader that starts registers itself as `instance`,
// survives scene loads and, with `autoLoadScene`, loads `sceneName` at once; later copies stay idle
// in their scenes, usable through their bindings ("LoadSceneAsync" with a name or an index).
//
// Decisions:
// - One load at a time, across all loaders: a request while a load runs is logged and ignored, so
//   the bar never goes back and `Close` never plays twice.
// - A name outside the build list is refused (logged) before `Close` plays, so no screen is left
//   covered by a closing effect.
// - The index form takes the index into the loaded scenes (one scene: only 0, the current one);
//   any other index logs an error and loads nothing.
// - The bar shows 0.8 x the load's progress while it runs and 1 at the end.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/fx/FeedbackPlayer.h"
#include "engine/ui/Slider.h"

class SceneLoadManager : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> objs;       // kept for scene data
    std::vector<eng::Ref<eng::FeedbackPlayer>> Close;  // played at the start of every load
    std::vector<eng::Ref<eng::FeedbackPlayer>> Open;   // kept for scene data
    static inline eng::Ref<SceneLoadManager> instance;
    float timeEffect = 0.6f;                           // kept for scene data
    eng::CallList1<std::int32_t> onFinishLoadSceneAction;  // nothing raises it
    eng::Ref<eng::Slider> Slider;
    bool autoLoadScene = true;
    std::string sceneName;

    static void describe(eng::TypeBuilder<SceneLoadManager>& t) {
        t.field("objs", &SceneLoadManager::objs)
            .field("Close", &SceneLoadManager::Close)
            .field("Open", &SceneLoadManager::Open)
            .field("timeEffect", &SceneLoadManager::timeEffect)
            .field("onFinishLoadSceneAction", &SceneLoadManager::onFinishLoadSceneAction)
            .field("Slider", &SceneLoadManager::Slider)
            .field("autoLoadScene", &SceneLoadManager::autoLoadScene)
            .field("sceneName", &SceneLoadManager::sceneName);
        t.handler("LoadSceneAsync", static_cast<void (SceneLoadManager::*)(std::string_view)>(
                                        &SceneLoadManager::LoadSceneAsync));
        t.handler("LoadSceneAsync", static_cast<void (SceneLoadManager::*)(std::int32_t)>(
                                        &SceneLoadManager::LoadSceneAsync));
    }

    void start() override;

    void LoadSceneAsync(std::string_view name);
    void LoadSceneAsync(std::int32_t sceneIndex);

    // True while a load started by any loader has not finished.
    static bool loading();
    // Forgets the running load (tests that reset the engine mid-load).
    static void resetForTests();

private:
    // Checks and starts one load; false when refused.
    bool LoadSceneAsyncProcess(const std::string& name);
    eng::Routine track(std::shared_ptr<eng::SceneLoadOperation> op);
};
