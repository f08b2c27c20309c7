#pragma once
// The four tutorial pages with previous, next and play buttons. Showing it (on the first level,
// or from the pause menu) pauses the game, saving the time scale unless it is already 0; the play
// button hides it and resumes at the saved scale. The last page shows play instead of next.
#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class PanelTutorial : public eng::Component {
public:
    eng::Ref<eng::GameObject> tutor0;
    eng::Ref<eng::GameObject> tutor1;
    eng::Ref<eng::GameObject> tutor2;
    eng::Ref<eng::GameObject> tutor3;
    std::int32_t cPage = 0;
    std::int32_t nPage = 4;
    eng::Ref<eng::Button> btnNext;
    eng::Ref<eng::Button> btnPrev;
    eng::Ref<eng::Button> btnPlay;
    std::vector<eng::Ref<eng::GameObject>> tutorpanels;
    eng::Ref<eng::Text> txt0;
    eng::Ref<eng::Text> txt1;
    eng::Ref<eng::Text> txt2;
    eng::Ref<eng::Text> txt3;

    static void describe(eng::TypeBuilder<PanelTutorial>& t) {
        t.field("tutor0", &PanelTutorial::tutor0)
            .field("tutor1", &PanelTutorial::tutor1)
            .field("tutor2", &PanelTutorial::tutor2)
            .field("tutor3", &PanelTutorial::tutor3)
            .field("cPage", &PanelTutorial::cPage)
            .field("nPage", &PanelTutorial::nPage)
            .field("btnNext", &PanelTutorial::btnNext)
            .field("btnPrev", &PanelTutorial::btnPrev)
            .field("btnPlay", &PanelTutorial::btnPlay)
            .field("tutorpanels", &PanelTutorial::tutorpanels)
            .field("txt0", &PanelTutorial::txt0)
            .field("txt1", &PanelTutorial::txt1)
            .field("txt2", &PanelTutorial::txt2)
            .field("txt3", &PanelTutorial::txt3);
        t.handler("refresh", &PanelTutorial::refresh).handler("OnClick", &PanelTutorial::OnClick);
    }

    void start() override;

    void refresh();
    void OnClick(eng::GameObject* g);

private:
    void showPage(std::int32_t page, bool show);
};
