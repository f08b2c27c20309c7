/*
 * Each message builds a line and hands it to show, which resets the image to full alpha; update
 * then lowers it frame by frame and switches the object off.
 */
#include "game/screens/PanelTip.h"

#include "game/battle/GameData.h"
#include "game/screens/ScreenUtil.h"

void PanelTip::show(const std::string& line) {
    mytext = screens::firstText(&gameObject());
    image = getComponent<eng::UIImage>();
    if (mytext) mytext->text = line;
    if (image) image->color = eng::Color{1, 1, 1, 1};
    isFadeOut = true;
}

void PanelTip::PeopleReachLimit() { show(screens::text("populationExceed")); }

void PanelTip::notUnlocked(std::int32_t clv) { show(screens::text("willUnlock") + " " + std::to_string(clv)); }

void PanelTip::showLevel() { show(screens::text("levelname" + std::to_string(GameData::getInstance().cLevel))); }

void PanelTip::update() {
    if (!isFadeOut) return;
    // With no image there is no alpha to count down, so the fade ends and the line stays visible.
    if (!image) {
        isFadeOut = false;
        return;
    }
    image->color = eng::Color{1, 1, 1, image->color.a - kStep};
    // The text takes over the image's colour, white included, so both vanish together.
    if (mytext) mytext->color = image->color;
    if (image->color.a <= 0) {
        isFadeOut = false;
        gameObject().setActive(false);
    }
}
