#pragma once
// The behaviour every hero unit carries; the five hero kinds derive from it and set its values.
//
// A hero is a clone of a template made by the level driver's createHero, which sends it
// "startMove" (before the clone's start-up), names it "new_<kind>" and tags it "Player". It walks
// right by `speed` every physics step, scans the box of `detectDis` ahead of it (in its walking
// direction) for the nearest object tagged "enemy" every 0.2 s of game time, stands and plays the
// attack animation of its "body" child while it holds one, and deals `damage` at the hit moment
// (the message "attack", relayed from the body by attackDetecetor). At start-up its health, damage
// and speed are raised by the upgrade levels stored for its kind (chosen by its object name), a
// tenth of the kind's value per level.
//
// A hero ends in one of two ways: past the enemy base's x at a scan step it leaves the field and
// sends its name to the enemy base's health bar (unless the level is decided), or its health
// reaches zero and it dies. Either way the population count drops and its score is added; it is
// marked dead at once, so a blow in the same frame cannot count it twice.
//
// Templates: "startMove" also enables the component, so a template whose unit component is
// disabled in the scene data never runs its own start-up while its clones run normally.
//
// Main thread only; routines on scaled game time.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"

class HeroBase : public eng::Component {
public:
    float speed = 0.005f;       // x step per physics step (positive: rightwards)
    float detectDis = 0.2f;     // reach of the scan ahead
    float detectDisMin = 0;     // not read by the hero scan
    float damage = 20;          // one blow (a whole number)
    std::int32_t dieScore = 200;
    eng::Ref<eng::Animator> anim;      // the hero object's own animator, taken on "startMove"
    std::string attackSFX;
    std::string startSFX;
    float hp = 100;
    eng::Ref<eng::Animator> bodyAnim;  // the animator of "body": triggers "attack" and "walk"
    eng::Ref<eng::GameObject> body;    // the child "body"
    eng::Ref<eng::GameObject> PanelTopBar;
    eng::Vec3 enemyStartPos;           // the enemy base's position at start-up; x is the arrival line
    eng::Ref<eng::GameObject> enemyHPbar;
    eng::Ref<eng::GameObject> hurtEffect;  // shown for 0.15 s on each hit (scene data)
    std::string DieEffectName = "Destruction_air_normal";
    std::int32_t sortingOrder = 0;
    bool canmove = false;
    std::int32_t n = 0;                // not used
    eng::Ref<eng::GameObject> cEnemy;  // current target; reads as none once destroyed
    float enemyDis = 0;                // target x minus hero x; 0 when the last scan found nothing
    bool isDead = false;

    static constexpr float kScanInterval = 0.2f;

    static void describe(eng::TypeBuilder<HeroBase>& t);

    // Not virtual: the start-up step.
    void start() override;
    // Slot 1: the kind's own values.
    virtual void initOther() {}
    // Slot 2: the kind's own work in every physics step.
    virtual void otherUpdate() {}
    // Slot 3: the hit moment of the attack animation.
    virtual void attack();

    void fixedUpdate() override;

    void startMove();
    void hurt(std::int32_t cHp);
    void dieAnim();

    eng::Routine detect();
    eng::Routine playStartSFX();
    eng::Routine showEffect(eng::Ref<eng::GameObject> effect, float time);
    void SetParticleSystemOrder(eng::GameObject* ps);
    int CompareCondition(eng::GameObject* enemy1, eng::GameObject* enemy2) const;
    void idle();
    void walk();

    // The upgrade levels [health, damage, speed] for a hero object name ("new_blademan" …
    // "new_sawman"); null for any other name.
    static const std::array<std::int32_t, 3>* upgradeLevelsFor(std::string_view objectName);

protected:
    // Arrival past the enemy base: leaves the field and is counted.
    void arrive();
};
