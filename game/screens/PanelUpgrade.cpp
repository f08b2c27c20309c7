/*
 * Shows one hero page at a time and spends crystals on that hero's stats. onEnable finds the pages
 * and the coin text by name, then initView binds the three stat rows and sets the labels. cpage is
 * both the page index and the hero index given to heroState, and the rows are shared by all pages,
 * so a page change must end in setLights. plusLights edits the levels in GameData in place and
 * copies them to the settings store.
 */
#include "game/screens/PanelUpgrade.h"

#include "engine/base/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/UIImage.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/LevelGenerator.h"
#include "game/screens/ScreenUtil.h"

void PanelUpgrade::describe(eng::TypeBuilder<PanelUpgrade>& t) {
    t.field("profiles", &PanelUpgrade::profiles)
        .field("coinTab", &PanelUpgrade::coinTab)
        .field("txtCoin", &PanelUpgrade::txtCoin)
        .field("btnOK", &PanelUpgrade::btnOK)
        .field("btnTitle", &PanelUpgrade::btnTitle)
        .field("btnFreeExp", &PanelUpgrade::btnFreeExp)
        .field("_LevelGenerator", &PanelUpgrade::_LevelGenerator)
        .field("npages", &PanelUpgrade::npages)
        .field("cpage", &PanelUpgrade::cpage)
        .field("panelWatchVideo", &PanelUpgrade::panelWatchVideo);
    t.handler("refreshView", &PanelUpgrade::refreshView)
        .handler("initView", &PanelUpgrade::initView)
        .handler("pageLeft", &PanelUpgrade::pageLeft)
        .handler("pageRight", &PanelUpgrade::pageRight)
        .handler("OnPlusClick", &PanelUpgrade::OnPlusClick)
        .handler("plusLights", &PanelUpgrade::plusLights)
        .handler("close", &PanelUpgrade::close)
        .handler("OnOKClick", &PanelUpgrade::OnOKClick)
        .handler("OnNextClick", &PanelUpgrade::OnNextClick)
        .handler("OnTitle", &PanelUpgrade::OnTitle)
        .handler("OnExpClick", &PanelUpgrade::OnExpClick);
}

// cpage survives between visits, so the screen reopens on the hero last viewed. Hiding all pages
// first leaves just that one active, whatever was showing before.
void PanelUpgrade::onEnable() {
    GameManager::getInstance();
    // The pages are found by name; a page hidden since an earlier visit is found among this
    // panel's own children, and one found nowhere keeps the reference it had.
    profiles.resize(kPageNames.size());
    for (std::size_t k = 0; k < kPageNames.size(); ++k) {
        eng::GameObject* page = eng::GameObject::find(kPageNames[k]);
        if (!page)
            if (eng::Transform* t = transform().findInDescendants(kPageNames[k])) page = &t->gameObject();
        if (page) profiles[k] = page;
    }
    coinTab = eng::GameObject::find("coinTab");
    if (!coinTab)
        if (eng::Transform* t = transform().findInDescendants("coinTab")) coinTab = &t->gameObject();
    txtCoin = screens::firstText(coinTab);
    hideAll();
    showPage(cpage, true);
    initView();
}

// Safe to repeat, as refreshView does: it rereads the crystal count and levels and binds the rows
// again.
void PanelUpgrade::initView() {
    GameData& d = GameData::getInstance();
    if (txtCoin) txtCoin->text = "x " + std::to_string(d.nCrystal);
    for (std::size_t j = 0; j < clights.size(); ++j) {
        std::string rowName = "sel" + std::to_string(j);
        eng::GameObject* row = eng::GameObject::find(rowName);
        if (!row)
            if (eng::Transform* t = transform().findInDescendants(rowName)) row = &t->gameObject();
        // The first missing row ends the loop; later rows keep the light references they had.
        if (!row) break;
        eng::Transform* lights = row->transform().find("lights");
        clights[j] = lights ? &lights->gameObject() : nullptr;
        if (eng::Transform* label = row->transform().find("lb_type"))
            screens::setLabel(label->gameObject().getComponent<eng::Text>(), upTextEN[j]);
    }
    setLights();

    // btnOK is the text, so its parent is the object to show or hide. It is switched on first
    // because an earlier run may have hidden it for the last level.
    eng::GameObject* nextButton = btnOK && btnOK->transform().parent() ? &btnOK->transform().parent()->gameObject() : nullptr;
    if (nextButton) nextButton->setActive(true);
    // The order of the label calls matters: the level menu replaces this text with the close
    // label, and a failed battle replaces either with the retry label.
    screens::setLabel(btnOK, "NextLevel");
    screens::setLabel(btnTitle, "btnTitle");
    if (btnFreeExp) screens::setLabel(btnFreeExp, "FREEEXP");
    if (eng::SceneManager::activeSceneName() == "LevelMenu") screens::setLabel(btnOK, "btnClose");
    if (!_LevelGenerator) _LevelGenerator = eng::findObjectOfType<LevelGenerator>();
    // Without a spawner in the scene (the level menu) the level count is unknown: the button stays.
    std::int32_t count = screens::levelCount(_LevelGenerator.get());
    // cLevel counts from 0: with 10 levels, level 9 is the last, and 9 >= 9 hides the button.
    if (count > 0 && d.cLevel >= count - 1 && nextButton) nextButton->setActive(false);
    if (d.isFail) screens::setLabel(btnOK, "btnRetry");
}

// When heroState gives null for the page, the marks stay as they were.
void PanelUpgrade::setLights() {
    if (std::array<std::int32_t, 3>* levels = GameData::getInstance().heroState(cpage))
        setLight(std::vector<std::int32_t>(levels->begin(), levels->end()));
}

void PanelUpgrade::setLight(const std::vector<std::int32_t>& lightsstate) {
    for (std::size_t i = 0; i < lightsstate.size() && i < clights.size(); ++i) {
        eng::GameObject* lights = clights[i].get();
        if (!lights) continue;
        eng::Transform& lt = lights->transform();
        // Clear every mark first, since the row may still show another hero's higher level.
        for (int c = 0; c < lt.childCount(); ++c)
            if (auto* image = lt.getChild(c)->gameObject().getComponent<eng::UIImage>()) image->setEnabled(false);
        // The bound is inclusive: level 0 lights crystal0, and level 2 lights crystal0, crystal1
        // and crystal2.
        for (std::int32_t j = 0; j <= lightsstate[i] && j <= GameData::kMaxUpgradeLevel; ++j)
            if (eng::Transform* mark = lt.find("crystal" + std::to_string(j)))
                if (auto* image = mark->gameObject().getComponent<eng::UIImage>()) image->setEnabled(true);
    }
}

void PanelUpgrade::showPage(std::int32_t page, bool visible) {
    if (page >= 0 && page < static_cast<std::int32_t>(profiles.size())) screens::setActive(profiles[page], visible);
}

void PanelUpgrade::hideAll() {
    for (auto& page : profiles) screens::setActive(page, false);
}

// Stops at page 0. cpage must be updated before setLights, which reads it to pick the hero.
void PanelUpgrade::pageLeft() {
    if (cpage - 1 < 0) return;
    hideAll();
    showPage(cpage - 1, true);
    cpage -= 1;
    setLights();
}

// With 5 pages, page 4 is the last: 5 > 4 returns without a change.
void PanelUpgrade::pageRight() {
    if (cpage + 1 > npages - 1) return;
    hideAll();
    showPage(cpage + 1, true);
    cpage += 1;
    setLights();
}

// The row is known only by the name of the button's parent. Without a parent the name is empty, no
// stat is raised and the marks are just redrawn.
void PanelUpgrade::OnPlusClick(eng::GameObject* g) {
    eng::Transform* parent = g ? g->transform().parent() : nullptr;
    const std::string row = parent ? parent->gameObject().name() : std::string();
    if (row == "sel0") plusLights(0);
    if (row == "sel1") plusLights(1);
    if (row == "sel2") plusLights(2);
    setLights();
}

// Raises stat `no` of the current hero by one level for one crystal. A stat at the maximum costs
// nothing: with a maximum of 6, level 5 passes 5 <= 5 and level 6 does not. The marks are not
// redrawn here; OnPlusClick does that afterwards.
void PanelUpgrade::plusLights(std::int32_t no) {
    GameData& d = GameData::getInstance();
    if (d.nCrystal <= 0) return;
    std::array<std::int32_t, 3>* levels = d.heroState(cpage);
    if (levels && no >= 0 && no < 3 && (*levels)[no] <= GameData::kMaxUpgradeLevel - 1) {
        (*levels)[no] += 1;
        processNum2String(std::vector<std::int32_t>(levels->begin(), levels->end()), cpage);
        d.nCrystal -= 1;
    }
    if (txtCoin) txtCoin->text = "x " + std::to_string(d.nCrystal);
    eng::SettingsStore::get().setInt("cystalnum", d.nCrystal);
}

// Joins the levels with underscores: {1, 0, 2} for hero 3 is stored as "1_0_2" under "hero3state".
// The order of the values is the row order.
void PanelUpgrade::processNum2String(const std::vector<std::int32_t>& nums, std::int32_t heroNum) {
    std::string text;
    for (std::size_t i = 0; i < nums.size(); ++i) {
        if (i) text += "_";
        text += std::to_string(nums[i]);
    }
    eng::Log::info(text);
    eng::SettingsStore::get().setString("hero" + std::to_string(heroNum) + "state", text);
}

// Only hides the panel, while OnOKClick also saves the settings store.
void PanelUpgrade::close() { gameObject().setActive(false); }

void PanelUpgrade::OnOKClick(eng::GameObject*) {
    eng::SettingsStore::get().save();
    gameObject().setActive(false);
}

// findAny also reaches an inactive fader, which is activated before it gets the message.
void PanelUpgrade::sendFader(std::int32_t code) {
    eng::GameObject* fade = screens::findAny("PanelFade");
    if (fade) fade->setActive(true);
    eng::sendMessage(fade, "returnTitle", code);
}

void PanelUpgrade::OnNextClick() {
    eng::SettingsStore::get().save();
    GameData& d = GameData::getInstance();
    // The level advances only after a win, so a retry keeps the same one; this happens before the
    // fader is told to go on.
    if (d.isWin) d.cLevel += 1;
    sendFader(3);
    GameManager::getInstance().hideBanner(false);
}

void PanelUpgrade::OnTitle() {
    eng::SettingsStore::get().save();
    sendFader(-1);
}

void PanelUpgrade::OnExpClick() { screens::setActive(panelWatchVideo, true); }
