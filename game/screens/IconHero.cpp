/*
 * Runs a HUD icon from a table row chosen by its object name. The physics step drains the
 * cool-down cover and writes the affordability verdict into the image's alpha, which a tap reads
 * back before it acts. A tap then hires a hero, starts a skill or opens the support dialog, and
 * updates the shared GameData counters. Whatever a permitted tap did, the top bar is redrawn last.
 */
#include "game/screens/IconHero.h"

#include <array>

#include "game/battle/GameData.h"
#include "game/battle/TestGenerator.h"
#include "game/screens/ScreenUtil.h"

namespace {

using Price = IconHero::Kind::Price;

const std::array<IconHero::Kind, 9> kKinds{{
    {"h1", 0, Price::Coin, 20, 0.02f, 1, 100},
    {"h2", 0, Price::Coin, 40, 0.01f, 2, 200},
    {"h3", 1, Price::Coin, 100, 0.002f, 3, 500},
    {"h4", 2, Price::Coin, 80, 0.0025f, 4, 400},
    {"h5", 3, Price::Coin, 200, 0.0005f, 5, 1000},
    {"s1", 1, Price::Rage, 1500, 1.0f / 2100.0f, 0, 1500},
    {"s2", 2, Price::Rage, 2000, 1.0f / 1800.0f, 0, 2000},
    {"s3", 3, Price::Rage, 1000, 0.0005f, 0, 1000},
    {"superBox", 1, Price::None, 0, 0.02f, 0, 1000},
}};
// Its empty name is what touchme tests to tell that an icon has no use.
const IconHero::Kind kOther{};

// The free squad: ten blademen spread 0.1 apart, then five pistolmen from 1 behind.
constexpr std::int32_t kSquadBlade = 1111;
constexpr std::int32_t kSquadPistol = 1112;

}  // namespace

// The result refers to static data, so callers may keep its address.
const IconHero::Kind& IconHero::kindOf(std::string_view name) {
    for (const Kind& k : kKinds)
        if (k.name == name) return k;
    return kOther;
}

void IconHero::describe(eng::TypeBuilder<IconHero>& t) {
    t.field("mask", &IconHero::mask)
        .field("maskImage", &IconHero::maskImage)
        .field("clearMask", &IconHero::clearMask)
        .field("cooltime", &IconHero::cooltime)
        .field("img", &IconHero::img)
        .field("panelTip", &IconHero::panelTip)
        .field("PanelTopBar", &IconHero::PanelTopBar)
        .field("generator", &IconHero::generator)
        .field("canvasGroup", &IconHero::canvasGroup)
        .field("oldColor", &IconHero::oldColor)
        .field("PanelConfirmSupport", &IconHero::PanelConfirmSupport);
    t.handler("touchme", &IconHero::touchme);
}

const IconHero::Kind& IconHero::kind() {
    // Looked up on demand, so a tap or physics step arriving before start still finds its row.
    if (!kind_) kind_ = &kindOf(gameObject().name());
    return *kind_;
}

void IconHero::start() {
    kind_ = &kindOf(gameObject().name());
    PanelTopBar = eng::GameObject::find("PanelTopBar");
    if (eng::Transform* m = transform().find("iconmask")) {
        mask = &m->gameObject();
        maskImage = m->gameObject().getComponent<eng::UIImage>();
    }
    if (eng::GameObject* main = eng::GameObject::find("GameMain")) generator = main->getComponent<TestGenerator>();
    img = getComponent<eng::UIImage>();
    canvasGroup = getComponent<eng::CanvasGroup>();
    // The cover begins empty, so the icon need not cool down before its first use.
    if (maskImage) maskImage->setFillAmount(0);
    cooltime = kind_->cooltime;
    clearMask = true;
}

void IconHero::fixedUpdate() {
    if (clearMask && maskImage) maskImage->setFillAmount(maskImage->fillAmount() - cooltime);
    const Kind& k = kind();
    // A priced icon without an image cannot be used, because touchme needs the image's alpha for
    // its verdict.
    if (!img) return;
    oldColor = img->color;
    if (k.priceKind == Price::None) return;
    bool met = priceMetNow(k);
    // touchme takes an alpha of exactly 1 as affordable, so this value is a signal as well as a
    // look.
    oldColor.a = met ? 1.0f : 0.5f;
    img->color = oldColor;
    if (canvasGroup) canvasGroup->alpha = met ? 1.0f : 0.3f;
}

bool IconHero::priceMetNow(const Kind& k) const {
    const GameData& d = GameData::getInstance();
    switch (k.priceKind) {
        case Price::Coin: return d.coin >= k.price;
        case Price::Rage: return d.rage >= k.price;
        case Price::None: return true;
    }
    return true;
}

// Besides answering, this shows the notice when the cap is reached, so touchme asks it only after
// the cover and price checks pass. With a cap of 10, a count of 9 still allows a hire and 10 does
// not.
bool IconHero::isHirable() {
    const GameData& d = GameData::getInstance();
    if (d.nPeople < d.people) return true;
    screens::setActive(panelTip, true);
    eng::sendMessage(panelTip, "PeopleReachLimit");
    return false;
}

void IconHero::touchme() {
    GameData& d = GameData::getInstance();
    const Kind& k = kind();
    if (!k.name.empty()) {
        if (d.cLevel < k.unlockLevel) {
            screens::setActive(panelTip, true);
            // Levels count from 0 here, so an unlockLevel of 3 is announced as 4.
            eng::sendMessage(panelTip, "notUnlocked", k.unlockLevel + 1);
            return;
        }
        // "superBox" has no price and skips these checks, so neither the cover nor the population
        // cap holds it back.
        if (k.priceKind != Price::None) {
            bool ready = maskImage && maskImage->fillAmount() == 0;
            bool judgedAffordable = img && img->color.a == 1;
            if (!ready || !judgedAffordable || !priceMetNow(k)) return;
            if (k.hero != 0 && !isHirable()) return;
        }
        if (k.hero != 0) {
            if (generator) generator->createHero(k.hero);
            // The full cover also stops a second tap at once, before the next physics step has
            // judged the price again.
            if (maskImage) maskImage->setFillAmount(1);
            // Counted at the hire; the hero's death or arrival lowers it again.
            d.nPeople += 1;
            d.heroBuild += 1;
            d.unitScore += k.score;
        } else if (k.name == "s1") {
            d.otherScore += k.score;
            if (maskImage) maskImage->setFillAmount(1);
            d.rage -= k.price;
            useSquad();
        } else if (k.name == "s2" || k.name == "s3") {
            d.otherScore += k.score;
            if (maskImage) maskImage->setFillAmount(1);
            d.rage -= k.price;
            eng::sendMessage(eng::GameObject::find(k.name == "s2" ? "tank" : "plane"), "startMove");
        } else {  // superBox: pause without saving; the dialog's answer restores GameData.timeScale
            eng::Time::setTimeScale(0);
            screens::setActive(PanelConfirmSupport, true);
            eng::sendMessage(PanelConfirmSupport, "refreshView");
            d.otherScore += k.score;
        }
    }
    eng::sendMessage(PanelTopBar, "refreshView");
}

// The squad ignores the population cap yet adds 15 to the count, so ordinary hires may stay
// blocked until enough heroes are gone. These units do not raise `heroBuild` or `unitScore`.
void IconHero::useSquad() {
    GameData& d = GameData::getInstance();
    for (int i = 0; i < 10; ++i) {
        eng::GameObject* hero = generator ? generator->createHero(kSquadBlade) : nullptr;
        // Offsets run from 0 to 0.9 ahead of the spawn point, so the clones do not stand on one
        // spot.
        if (hero) hero->transform().translate(eng::Vec3{static_cast<float>(i) * 0.1f, 0, 0});
        d.nPeople += 1;
    }
    for (int i = 0; i < 5; ++i) {
        eng::GameObject* hero = generator ? generator->createHero(kSquadPistol) : nullptr;
        // Offsets run from -1.0 to -0.8 in steps of 0.05, which keeps the pistolmen behind the
        // blademen.
        if (hero) hero->transform().translate(eng::Vec3{static_cast<float>(i) * 0.05f - 1.0f, 0, 0});
        d.nPeople += 1;
    }
}
