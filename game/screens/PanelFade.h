#pragma once
// The scene fader on the full-screen object "PanelFade" of every screen scene. A screen sends it
// "returnTitle" with a return code; the fader stops the sound effects at once, keeps the code in
// the process-wide `returnType`, darkens its cover by 0.02 alpha per physics step and, at full
// black, resets the per-level state (GameData::init) and loads the scene of the code:
//
//   -1  "Game", asynchronously (the start overlay shows)      1  "MainMenu", asynchronously
//    2  "LevelMenu", asynchronously                            3  "Game" at once (the start overlay
//   other codes: nothing loads and the cover stays black          starts the newest level itself)
//
// The fade runs in physics steps, so it stalls at time scale 0. Fifty steps of 0.02 add up to just
// under 1 in single precision: the load starts on the 51st step after "returnTitle". A second
// "returnTitle" during a fade starts the darkening over with the new code. The cover is disabled at
// start, so each scene shows at once, and an enabled cover blocks presses on what lies beneath.
//
// A load that fails (a missing or damaged scene file) leaves the player where they were: the scene
// manager keeps the old scene and logs the error once, and the cover fades back out.
#include <cstdint>
#include <memory>

#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/UIImage.h"

class PanelFade : public eng::Component {
public:
    static constexpr float kStep = 0.02f;

    eng::Ref<eng::UIImage> image;
    eng::Ref<eng::GameObject> panelTutor;  // kept for scene data
    eng::Ref<eng::GameObject> panelExit;
    eng::Ref<eng::GameObject> panelTip;    // kept for scene data
    bool isFadeIn = false;
    bool isFadeOut = false;

    // The code of the latest "returnTitle" in the process; -100 before the first one.
    static inline std::int32_t returnType = -100;

    static void describe(eng::TypeBuilder<PanelFade>& t) {
        t.field("image", &PanelFade::image)
            .field("panelTutor", &PanelFade::panelTutor)
            .field("panelExit", &PanelFade::panelExit)
            .field("panelTip", &PanelFade::panelTip)
            .field("isFadeIn", &PanelFade::isFadeIn)
            .field("isFadeOut", &PanelFade::isFadeOut);
        t.handler("returnTitle", &PanelFade::returnTitle)
            .handler("fadeIn", &PanelFade::fadeIn)
            .handler("fadeOut", &PanelFade::fadeOut)
            .handler("exit", &PanelFade::exit);
    }

    void start() override { init(); }
    void fixedUpdate() override;
    void update() override;

    void returnTitle(std::int32_t cType);
    void fadeIn();
    void fadeOut();
    void exit();
    void init();

    // The scene name a return code loads, or null for a code that loads nothing.
    static const char* sceneFor(std::int32_t code);
    // The asynchronous load started at full black (null for code 3 and other codes).
    const std::shared_ptr<eng::SceneLoadOperation>& loadOperation() const { return load_; }

private:
    void setAlpha(float a);
    void loadByReturnType();
    std::shared_ptr<eng::SceneLoadOperation> load_;
    bool loading_ = false;  // a load was asked for and this scene is still here
};
