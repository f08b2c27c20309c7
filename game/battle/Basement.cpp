/*
 * Keeps the base's health, from the scene lookups in start to its collapse. A hit lowers the
 * health, updates the bar and loads a counter that fixedUpdate spends on the blink. When health
 * gets too low, hurt runs explodeme and then tells the level. Lookups that fail leave null
 * references, which the later steps test, so the base can still take hits without its HUD.
 */
#include "game/battle/Basement.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/ui/Text.h"
#include "game/battle/GameData.h"
#include "game/battle/GameManager.h"
#include "game/battle/Localization.h"
#include "game/battle/houseCrisp.h"
#include "game/shared/FeedBackManager.h"

void Basement::start() {
    hp = originHP;
    houseHpContainer = eng::GameObject::find("househp");
    if (!houseHpContainer) eng::Log::warning("Basement: no health group \"househp\"");
    eng::GameObject* bar = eng::GameObject::find("househppbr");
    houseHp = bar ? bar->getComponent<eng::UIImage>() : nullptr;
    if (!houseHp) eng::Log::warning("Basement: no health bar image \"househppbr\"");
    sp = getComponent<eng::SpriteRenderer>();
    eng::Transform* cover = transform().find("housecover");
    sp2 = cover ? cover->gameObject().getComponent<eng::SpriteRenderer>() : nullptr;

    if (houseHpContainer) {
        eng::Transform* label = houseHpContainer->transform().find("Text");
        eng::TextBase* text = label ? label->gameObject().getComponent<eng::TextBase>() : nullptr;
        if (text) {
            if (Localization* l = Localization::Instance()) text->text = l->GetString("Base");
        }
    }
}

void Basement::fixedUpdate() {
    if (canWhite <= 0) return;
    // The counter runs from 10 down to 1: even values give half grey, odd values full white. The
    // last step has 1, so the blink ends on white.
    float grey = canWhite % 2 == 1 ? 1.0f : 0.5f;
    eng::Color c{grey, grey, grey, 1};
    if (sp) sp->color = c;
    if (sp2) sp2->color = c;
    canWhite -= 1;
}

void Basement::hurt(std::int32_t damage) {
    if (damage == 0 || fallen_ || GameData::getInstance().isLock) return;
    // Saturating: a huge hit (or heal) must not wrap the health around.
    std::int64_t left = static_cast<std::int64_t>(hp) - damage;
    // The subtraction is done in 64 bits: 5000 minus -2147483647 is 2147488647, which is clamped
    // to 2147483647.
    hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, INT32_MIN, INT32_MAX));

    FeedBackManager::TryPlayFeedback("Tuong Titan rung");
    // Both values are cast first, since an integer division would give 0 for any partial health;
    // 4000 of 5000 gives 0.8.
    if (houseHp) houseHp->setFillAmount(static_cast<float>(hp) / static_cast<float>(originHP));
    canWhite = 10;

    if (hp < 2) {
        fallen_ = true;
        if (auto* body = getComponent<eng::Rigidbody2D>()) body->setBodyType(eng::RigidbodyType2D::Dynamic);
        explodeme();
        eng::sendMessage(eng::GameObject::find("GameMain"), "gameFailed");
    }
}

void Basement::explodeme() {
    // Set here as well as in hurt, because explodeme is also registered as a handler and can run
    // without a hit.
    fallen_ = true;
    eng::Time::setTimeScale(1);
    // The code below still reads this object's transform, so it relies on destroy not freeing the
    // object at once.
    eng::destroy(gameObject());
    GameManager::getInstance().playSfx("explosion");
    if (houseHpContainer) houseHpContainer->setActive(false);

    eng::GameObject* debris = eng::GameObject::find("housedestroy");
    if (!debris) {
        eng::Log::warning("Basement: no debris object \"housedestroy\"");
        return;
    }
    debris->transform().setPosition(transform().position());
    debris->transform().setParent(nullptr);
    if (auto* burst = debris->getComponent<houseCrisp>()) burst->setEnabled(true);
    else eng::Log::warning("Basement: \"housedestroy\" has no houseCrisp");
}
