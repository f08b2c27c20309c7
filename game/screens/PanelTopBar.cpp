/*
 * Shows GameData's figures in the battle's top bar and keeps the battle clock. onEnable resets the
 * per-level state, finds the widgets by name, draws them once and starts tick; from then on the
 * figures change on "refreshView" and the clock with each counted second. The speed toggle and the
 * menu button set the time scale, and the mute toggles write flags and settings that the title
 * screen uses too.
 */
#include "game/screens/PanelTopBar.h"

#include "engine/services/SettingsStore.h"
#include "engine/ui/UIImage.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/screens/ScreenUtil.h"

void PanelTopBar::describe(eng::TypeBuilder<PanelTopBar>& t) {
    t.field("textCoin", &PanelTopBar::textCoin)
        .field("textPeople", &PanelTopBar::textPeople)
        .field("textRage", &PanelTopBar::textRage)
        .field("textTime", &PanelTopBar::textTime)
        .field("textNsuperbox", &PanelTopBar::textNsuperbox)
        .field("textMenu", &PanelTopBar::textMenu)
        .field("mainBG", &PanelTopBar::mainBG)
        .field("toggleMusic", &PanelTopBar::toggleMusic)
        .field("toggleSFX", &PanelTopBar::toggleSFX)
        .field("level", &PanelTopBar::level)
        .field("lock1", &PanelTopBar::lock1)
        .field("lock2", &PanelTopBar::lock2)
        .field("lock3", &PanelTopBar::lock3)
        .field("lock4", &PanelTopBar::lock4)
        .field("lock5", &PanelTopBar::lock5)
        .field("lock6", &PanelTopBar::lock6)
        .field("locksupport", &PanelTopBar::locksupport)
        .field("panelGameMenu", &PanelTopBar::panelGameMenu);
    t.handler("refreshView", &PanelTopBar::refreshView)
        .handler("refreshTime", &PanelTopBar::refreshTime)
        .handler("upSpeed", &PanelTopBar::upSpeed)
        .handler("OnClickMainMenu", &PanelTopBar::OnClickMainMenu)
        .handler("OnToggleMusic", &PanelTopBar::OnToggleMusic);
}

namespace {
// Gives null when the parent, the child or its Text is missing, and the drawing methods skip a
// null text.
eng::Text* childText(eng::Transform* parent, std::string_view name) {
    eng::Transform* c = parent ? parent->find(name) : nullptr;
    return c ? c->gameObject().getComponent<eng::Text>() : nullptr;
}
}  // namespace

void PanelTopBar::onEnable() {
    // Called for its effect alone: the first use of GameManager reads the stored settings, which
    // must be in place before the mute flags are shown below.
    GameManager::getInstance();
    GameData& d = GameData::getInstance();
    // Runs before the first drawing, so the bar opens with the reset values and not those of the
    // last battle.
    d.init();

    mainBG = transform().find("mainbg");
    // Null when "mainbg" is missing; the lookups below allow for that and leave their widgets
    // unset or unchanged.
    eng::Transform* bg = mainBG.get();
    textCoin = childText(bg, "TextCoin");
    textPeople = childText(bg, "TextPeople");
    textRage = childText(bg, "TextRage");
    textTime = childText(bg, "TextTime");
    textNsuperbox = screens::firstText(eng::GameObject::find("superBox"));
    if (eng::Transform* menu = bg ? bg->find("btnGameMenu") : nullptr) textMenu = screens::firstText(&menu->gameObject());
    if (eng::Transform* m = bg ? bg->find("ToggleMusic") : nullptr) toggleMusic = m->gameObject().getComponent<eng::Toggle>();
    if (eng::Transform* s = bg ? bg->find("ToggleSfx") : nullptr) toggleSFX = s->gameObject().getComponent<eng::Toggle>();

    refreshView();
    refreshTime();
    screens::setLabel(textMenu, "menu");
    startRoutine(tick(), "tick");
    // Setting a toggle notifies its bindings like a press does; with the toggles on in the scene
    // data, an unmuted start thus plays the background track through OnToggleMusic.
    if (toggleMusic) toggleMusic->setIsOn(d.isSoundOn == 1);
    if (toggleSFX) toggleSFX->setIsOn(d.isSfxOn == 1);
}

void PanelTopBar::refreshView() {
    const GameData& d = GameData::getInstance();
    // Locks are only taken away here, never put back, and the steps add up: a cLevel of 2 clears
    // lock1, lock4, locksupport, lock2 and lock5 and leaves lock3 and lock6.
    if (d.cLevel > 0) {
        screens::setActive(lock1, false);
        screens::setActive(lock4, false);
        screens::setActive(locksupport, false);
    }
    if (d.cLevel > 1) {
        screens::setActive(lock2, false);
        screens::setActive(lock5, false);
    }
    if (d.cLevel > 2) {
        screens::setActive(lock3, false);
        screens::setActive(lock6, false);
    }
    if (textCoin) textCoin->text = std::to_string(d.coin);
    if (textPeople) {
        textPeople->text = std::to_string(d.nPeople) + "/" + std::to_string(d.people);
        // Red means over the limit, not at it: 10/10 stays black and 11/10 turns red.
        textPeople->color = d.nPeople > d.people ? eng::Color{1, 0, 0, 1} : eng::Color{0, 0, 0, 1};
    }
    if (textRage) textRage->text = std::to_string(d.rage);
    if (textNsuperbox) textNsuperbox->text = "x" + std::to_string(d.nSuperBox);
    // cLevel counts from 0, so the first level reads "Level 1".
    if (level) level->text = "Level " + std::to_string(d.cLevel + 1);
}

// Splits the seconds into minutes and a rest and pads each to two digits: 125 gives 2 and 5, shown
// as "02:05". Minutes do not roll over into hours, so 6000 reads "100:00".
std::string PanelTopBar::clockText(std::int32_t seconds) {
    std::int32_t minutes = seconds / 60;
    std::int32_t rest = seconds - 60 * minutes;
    auto two = [](std::int32_t v) { return (v <= 9 ? "0" : "") + std::to_string(v); };
    return two(minutes) + ":" + two(rest);
}

void PanelTopBar::refreshTime() {
    if (textTime) textTime->text = clockText(GameData::getInstance().timeelaspe);
}

// Wakes after each wait of one second for as long as the routine lives. While isPause is set it
// keeps waking but counts nothing, so the clock goes on from the same value afterwards.
eng::Routine PanelTopBar::tick() {
    for (;;) {
        co_await eng::waitSeconds(1);
        GameData& d = GameData::getInstance();
        if (!d.isPause) {
            d.timeelaspe += 1;
            refreshTime();
        }
    }
}

void PanelTopBar::upSpeed(eng::GameObject* target) {
    eng::Toggle* toggle = target ? target->getComponent<eng::Toggle>() : nullptr;
    if (!toggle) return;
    bool on = toggle->isOn();
    eng::Time::setTimeScale(on ? 3.0f : 1.0f);
    // Keeps the chosen speed where the pause menu and the support dialog look for it when they
    // resume.
    GameData::getInstance().timeScale = eng::Time::timeScale();
    // The background image shows only while the toggle is off.
    if (eng::Transform* bg = target->transform().find("Background"))
        if (auto* image = bg->gameObject().getComponent<eng::UIImage>()) image->setEnabled(!on);
}

void PanelTopBar::OnClickMainMenu() {
    // Must come before the scale is set to 0, or resuming from the menu would bring back 0 and the
    // game would stay paused.
    screens::saveTimeScale();
    screens::setActive(panelGameMenu, true);
    eng::Time::setTimeScale(0);
}

// Serves both mute toggles and tells them apart by object name; an object without a Toggle is
// ignored.
void PanelTopBar::OnToggleMusic(eng::GameObject* toggleObject) {
    eng::Toggle* toggle = toggleObject ? toggleObject->getComponent<eng::Toggle>() : nullptr;
    if (!toggle) return;
    GameData& d = GameData::getInstance();
    GameManager& gm = GameManager::getInstance();
    const std::string& name = toggleObject->name();
    bool on = toggle->isOn();
    if (name == "ToggleMusic") {
        // On means muted: 1 is stored and the music stops, while off stores 0 and starts the
        // track.
        d.isSoundOn = on ? 1 : 0;
        if (on)
            gm.stopBGMusic();
        else
            gm.playMusic("bgmusic", false);
        // The title screen writes the same "sound" and "sfx" keys, so both places share one
        // choice.
        eng::SettingsStore::get().setInt("sound", d.isSoundOn);
    } else if (name == "ToggleSfx") {
        d.isSfxOn = on ? 1 : 0;
        // Muting cuts off effects already playing; unmuting starts none by itself.
        if (on) gm.stopAllSFX();
        eng::SettingsStore::get().setInt("sfx", d.isSfxOn);
    }
}
