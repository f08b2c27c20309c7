#pragma once
// The player's base. "hurt" with an amount takes health off, shows it on the HUD bar "househppbr",
// plays the feedback "Tuong Titan rung" and blinks the base for ten physics steps. Below 2 health it
// falls: time scale back to 1, the base's object goes, the debris "housedestroy" bursts where it
// stood and "gameFailed" goes to "GameMain". A fallen base, and any base while the battle is decided
// (GameData.isLock), ignores hits, so a level is lost once.
#include <cstdint>

#include "engine/core/Core.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"

class Basement : public eng::Component {
public:
    eng::Ref<eng::UIImage> houseHp;
    eng::Ref<eng::GameObject> houseHpContainer;
    std::int32_t originHP = 5000;
    std::int32_t hp = 0;
    eng::Ref<eng::SpriteRenderer> sp;
    eng::Ref<eng::SpriteRenderer> sp2;
    std::int32_t canWhite = 0;

    static void describe(eng::TypeBuilder<Basement>& t) {
        t.field("houseHp", &Basement::houseHp)
            .field("houseHpContainer", &Basement::houseHpContainer)
            .field("originHP", &Basement::originHP)
            .field("hp", &Basement::hp)
            .field("sp", &Basement::sp)
            .field("sp2", &Basement::sp2)
            .field("canWhite", &Basement::canWhite);
        t.handler("hurt", &Basement::hurt).handler("explodeme", &Basement::explodeme);
    }

    void start() override;
    void fixedUpdate() override;
    void hurt(std::int32_t damage);
    void explodeme();

    bool fallen() const { return fallen_; }

private:
    bool fallen_ = false;
};
