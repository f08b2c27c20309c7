/*
 * Steps through the tutorial pages while game time stands still. start looks up the buttons, fills
 * the page list and ends in refresh, which goes back to page 0 and stops time. OnClick chooses its
 * action by the clicked object's name, so renaming a button in the scene disconnects it. A page
 * change hides the page at cPage before cPage moves, then shows the new one.
 */
#include "game/screens/PanelTutorial.h"

#include "game/battle/GameData.h"
#include "game/screens/ScreenUtil.h"

namespace {
eng::Button* childButton(eng::Component& self, std::string_view name) {
    eng::Transform* c = self.transform().find(name);
    if (!c) c = self.transform().findInDescendants(name);
    return c ? c->gameObject().getComponent<eng::Button>() : nullptr;
}
void show(const eng::Ref<eng::Button>& b, bool active) {
    if (b) b->gameObject().setActive(active);
}
void setInteractable(const eng::Ref<eng::Button>& b, bool on) {
    if (b) b->interactable = on;
}
eng::GameObject* objectOf(const eng::Ref<eng::Button>& b) { return b ? &b->gameObject() : nullptr; }
}  // namespace

void PanelTutorial::start() {
    btnPlay = childButton(*this, "btnPlay");
    btnNext = childButton(*this, "btnNext");
    btnPrev = childButton(*this, "btnPrev");
    setInteractable(btnPrev, false);
    // showPage indexes this list, so it must be filled before refresh runs.
    tutorpanels = {tutor0, tutor1, tutor2, tutor3};
    screens::setLabel(txt0, "tutor0");
    screens::setLabel(txt1, "tutor1");
    screens::setLabel(txt2, "tutor2");
    screens::setLabel(txt3, "tutor3");
    screens::setLabel(screens::firstText(objectOf(btnNext)), "Next");
    screens::setLabel(screens::firstText(objectOf(btnPrev)), "Prev");
    screens::setLabel(screens::firstText(objectOf(btnPlay)), "Play");
    refresh();
}

void PanelTutorial::showPage(std::int32_t page, bool visible) {
    if (page >= 0 && page < static_cast<std::int32_t>(tutorpanels.size())) screens::setActive(tutorpanels[page], visible);
}

void PanelTutorial::refresh() {
    cPage = 0;
    // At speed 3 this stores 3 and sets 0; a second refresh while stopped leaves the stored 3
    // alone.
    if (eng::Time::timeScale() != 0) {
        GameData::getInstance().timeScale = eng::Time::timeScale();
        eng::Time::setTimeScale(0);
    }
    for (std::int32_t i = 0; i < nPage; ++i) showPage(i, false);
    showPage(0, true);
    setInteractable(btnPrev, false);
    show(btnNext, true);
    show(btnPlay, false);
}

void PanelTutorial::OnClick(eng::GameObject* g) {
    if (!g) return;
    const std::string& name = g->name();
    if (name == "btnNext") {
        showPage(cPage, false);
        // With 4 pages, page 1 moves to 2 because 2 < 3; from page 2 the test 3 < 3 fails and the
        // last page opens.
        if (cPage + 1 < nPage - 1) {
            setInteractable(btnPrev, true);
            cPage += 1;
        } else {
            cPage = nPage - 1;
            show(btnNext, false);
            show(btnPlay, true);
        }
        showPage(cPage, true);
    } else if (name == "btnPrev") {
        showPage(cPage, false);
        show(btnNext, true);
        if (cPage - 1 > 0) {
            cPage -= 1;
        } else {
            cPage = 0;
            setInteractable(btnPrev, false);
        }
        showPage(cPage, true);
    } else if (name == "btnPlay") {
        gameObject().setActive(false);
        eng::Time::setTimeScale(GameData::getInstance().timeScale);
    }
}
